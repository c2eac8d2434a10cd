// A played audio track: a ring of decoded 16-bit PCM filled by a decode worker, and a
// sound driver instance that feeds the device from it. Drivers sit behind one table
// of operations; the playback core opens one instance per track.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "player/codec/audio_decoder.h"
#include "player/codec/audio_packet.h"

namespace vx {

struct SoundTrack;

struct SoundDriverOps {
  bool (*ready)(SoundTrack& track);  // the device can take a chunk now
  // The next device chunk: its address, and its size in device bytes in `*bytes`.
  uint8_t* (*lock)(SoundTrack& track, uint32_t* bytes);
  bool (*submit)(SoundTrack& track, uint32_t bytes);
  void (*set_volume)(SoundTrack& track, uint32_t level);  // 0-0x10000
  void (*set_pan)(SoundTrack& track, uint32_t pan);       // 0-0x10000, 0x8000 centre
  bool (*pause)(SoundTrack& track, bool pause);           // returns the paused state
  bool (*device_on)(SoundTrack& track, bool on);          // returns the on state
  void (*close)(SoundTrack& track);
};

// What a driver learns about the movie when a track opens.
struct SoundMovieInfo {
  uint32_t frame_count = 0;
  uint32_t rate_numerator = 0;  // playback rate
  uint32_t rate_denominator = 0;
};

// Opens the device for a track: sets track.ops, track.driver, track.chunk_bytes (in
// device bytes), track.latency_ms and track.eight_bit_output. False when the device
// cannot be opened.
using SoundTrackOpener = bool (*)(SoundTrack& track, uint32_t output_rate, uint32_t bits,
                                  uint32_t channels, uint32_t movie_flags,
                                  const SoundMovieInfo& movie);

// Installs a driver: called once without a device, it returns the track opener, or
// null when the driver cannot work on this machine.
using SoundDriverInstaller = SoundTrackOpener (*)();

struct SoundTrack : PcmSink {
  // The decoded ring (positions in bytes from `ring`).
  uint8_t* ring = nullptr;
  uint32_t ring_size = 0;
  std::atomic<uint32_t> write_position{0};
  std::atomic<uint32_t> read_position{0};

  uint32_t sample_rate = 0;  // the track's own
  uint32_t output_rate = 0;
  uint32_t channels = 1;
  uint32_t output_bits = 16;
  bool eight_bit_output = false;

  uint32_t chunk_bytes = 0;  // ring bytes per device write
  uint32_t latency_ms = 0;
  uint32_t preroll_bytes = 0;
  uint32_t tail_frame = 0;  // from this frame on partial chunks are flushed
  bool in_tail = false;     // the last pump was at or past the tail frame
  uint32_t speed_factor = 0x10000;
  std::atomic<bool> ran_dry{false};
  bool sound_timing = false;  // the device is on and the clock may follow it

  std::unique_ptr<AudioDecoder> decoder;
  const SoundDriverOps* ops = nullptr;
  void* driver = nullptr;  // the driver's own state

  uint32_t Used() const;
  // What a writer may add: whole sample frames, keeping 16 bytes unused so that a
  // full ring never reads as empty.
  uint32_t Free() const;
  uint32_t FrameBytes() const { return channels * 2; }

  // Appends decoded PCM (worker thread); what does not fit is dropped.
  void Write(const uint8_t* bytes, size_t count) override;
  // Empties the ring; with `prime` it then holds the pre-roll amount of silence.
  void Empty(bool prime);
};

// What a driver's track opener sets: its operations and state, the device chunk (in
// device bytes; 8-bit output takes one byte per 16-bit sample of the ring) and no
// latency of its own.
void AttachDriver(SoundTrack& track, const SoundDriverOps* ops, void* driver, uint32_t device_chunk,
                  bool eight_bit_output);

// Sizes and derived values set when a track opens.
uint32_t SoundRingSize(uint32_t decode_buffer_size);
uint32_t PrerollBytes(uint32_t output_rate, uint32_t channels, uint32_t latency_ms,
                      uint32_t ring_size);
// The whole movie's audio in bytes; 0 (no cap) when the rate has a zero part.
uint64_t WholeMovieAudioBytes(const SoundMovieInfo& movie, uint32_t bytes_per_second);

// Moves ring data to the device while the driver takes chunks. Outside the tail only
// whole chunks go out; from the tail frame on the remainder is flushed too.
void PumpSoundTrack(SoundTrack& track, uint32_t current_frame);

// Driver installation, library-wide. A driver can be replaced only while no track
// uses the current one. True when a sound system is usable.
bool InstallSoundOutput(SoundDriverInstaller installer);
SoundTrackOpener InstalledSoundOpener();
void CountSoundTrack(int change);  // +1 when a track opens, -1 when it closes

// Drivers every build has: a device that takes everything at once, and one that
// records what it is given. The capture hands each submitted piece to `sink` with the
// track, in device bytes (16-bit PCM: the capture never asks for 8-bit output).
SoundTrackOpener InstallNullSound();
using SoundCaptureSink = void (*)(void* context, const SoundTrack& track, const uint8_t* bytes,
                                  size_t count);
void SetSoundCaptureSink(SoundCaptureSink sink, void* context);
SoundTrackOpener InstallCaptureSound();

}  // namespace vx
