// waveOut driver: sixteen device buffers of 1/16 second. The device opens paused and
// collects buffers until half a second (or the whole of a short movie) is there, then
// plays; when every buffer has come back done, it ran dry and primes again.
#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "player/sound/sound_levels.h"
#include "player/sound/sound_track.h"
#include "player/sound/sound_win.h"

namespace vx {
namespace {

// ChooseBuffer and the priming count both stop at this count of buffers.
constexpr int kBufferCount = 16;

// Per-track state, reached through track.driver from OpenTrack until Close deletes it. samples is
// one block of kBufferCount chunks, and header i points at chunk i.
struct WaveOutDevice {
  HWAVEOUT handle = nullptr;
  WAVEFORMATEX format{};
  WAVEHDR headers[kBufferCount]{};
  uint8_t* samples = nullptr;
  // chunk is the size of each buffer, rounded up to a multiple of 32; threshold is the count of
  // bytes priming collects before playback starts.
  uint32_t chunk = 0;
  uint32_t threshold = 0;
  bool paused = false;
  bool playing = false;   // false while priming
  uint32_t primed = 0;    // bytes collected while priming
  int filled = 0;         // buffers filled while priming (0 .. filled-1)
  // Set to -1 on each return to priming; while playing, ChooseBuffer first tries the buffer after
  // it to keep the queue in order.
  int last_written = -1;
  int next = -1;          // the buffer Ready chose
  // Kept here so OpenDevice can apply them again each time the device reopens.
  uint32_t level = 0x10000, pan = 0x8000;
};

WaveOutDevice& Device(SoundTrack& track) { return *static_cast<WaveOutDevice*>(track.driver); }

bool Done(const WAVEHDR& header) { return (header.dwFlags & WHDR_DONE) != 0; }

// Pausing lets buffers be collected without sound until Submit restarts the device; Ready calls
// this again when the device ran dry.
void StartPriming(WaveOutDevice& device) {
  device.playing = false;
  device.primed = 0;
  device.filled = 0;
  device.last_written = -1;
  if (device.handle) waveOutPause(device.handle);
}

bool OpenDevice(WaveOutDevice& device) {
  if (waveOutOpen(&device.handle, WAVE_MAPPER, &device.format, 0, 0, CALLBACK_NULL) !=
      MMSYSERR_NOERROR) {
    device.handle = nullptr;
    return false;
  }
  waveOutPause(device.handle);  // opened paused: nothing plays before the priming is done
  for (int i = 0; i < kBufferCount; ++i) {
    WAVEHDR& header = device.headers[i];
    header = {};
    header.lpData = reinterpret_cast<LPSTR>(device.samples + size_t(i) * device.chunk);
    header.dwBufferLength = device.chunk;
    waveOutPrepareHeader(device.handle, &header, sizeof header);
    // Every header starts done, so each buffer counts as free until Write queues it.
    header.dwFlags |= WHDR_DONE;
  }
  StartPriming(device);
  waveOutSetVolume(device.handle, WaveOutVolumeWord(device.level, device.pan));
  return true;
}

void CloseDevice(WaveOutDevice& device) {
  if (!device.handle) return;
  // The reset returns every queued buffer, which lets the headers be unprepared before the close.
  waveOutReset(device.handle);
  for (WAVEHDR& header : device.headers) waveOutUnprepareHeader(device.handle, &header, sizeof header);
  waveOutClose(device.handle);
  device.handle = nullptr;
}

int ChooseBuffer(const WaveOutDevice& device) {
  // While priming, buffers are taken as 0, 1, 2 and so on, so Submit can queue 0 to filled-1 in
  // order; -1 once all 16 hold data. While playing, after last_written 15 it tries buffer 0, then
  // any done buffer.
  if (!device.playing) return device.filled < kBufferCount ? device.filled : -1;
  const int after = (device.last_written + 1) % kBufferCount;
  if (Done(device.headers[after])) return after;
  for (int i = 0; i < kBufferCount; ++i) {
    if (Done(device.headers[i])) return i;
  }
  return -1;
}

bool Ready(SoundTrack& track) {
  WaveOutDevice& device = Device(track);
  if (device.paused || !device.handle) return false;
  // Every buffer back while playing means nothing is left queued: the track is flagged as having
  // run dry and priming starts again from buffer 0.
  if (device.playing &&
      std::all_of(std::begin(device.headers), std::end(device.headers), Done)) {
    track.ran_dry.store(true);
    StartPriming(device);
  }
  device.next = ChooseBuffer(device);
  return device.next >= 0;
}

uint8_t* Lock(SoundTrack& track, uint32_t* bytes) {
  WaveOutDevice& device = Device(track);
  *bytes = device.chunk;
  // Null when Ready found no free buffer; bytes is always the full chunk.
  return device.next < 0 ? nullptr : device.samples + size_t(device.next) * device.chunk;
}

void Write(WaveOutDevice& device, int index, uint32_t bytes) {
  WAVEHDR& header = device.headers[index];
  header.dwBufferLength = bytes;
  header.dwFlags &= ~WHDR_DONE;
  waveOutWrite(device.handle, &header, sizeof header);
  device.last_written = index;
}

bool Submit(SoundTrack& track, uint32_t bytes) {
  WaveOutDevice& device = Device(track);
  if (device.next < 0) return false;
  if (device.playing) {
    Write(device, device.next, bytes);
    return true;
  }
  device.headers[device.next].dwBufferLength = bytes;
  ++device.filled;
  device.primed += bytes;
  // Once the tail holds no more bytes, waiting would never reach the threshold, so playback starts
  // with what was collected.
  const bool tail_drained = track.in_tail && track.Used() == 0;
  if (device.primed >= device.threshold || tail_drained || device.filled == kBufferCount) {
    // Buffers are queued in index order, which is the order priming filled them.
    for (int i = 0; i < device.filled; ++i) Write(device, i, device.headers[i].dwBufferLength);
    device.playing = true;
    waveOutRestart(device.handle);
  }
  return true;
}

void SetVolume(SoundTrack& track, uint32_t level) {
  WaveOutDevice& device = Device(track);
  device.level = level;
  if (device.handle) waveOutSetVolume(device.handle, WaveOutVolumeWord(device.level, device.pan));
}

void SetPan(SoundTrack& track, uint32_t pan) {
  WaveOutDevice& device = Device(track);
  device.pan = pan;
  if (device.handle) waveOutSetVolume(device.handle, WaveOutVolumeWord(device.level, device.pan));
}

// Resuming restarts the device only while playing; while priming it stays paused until Submit
// reaches the threshold.
bool Pause(SoundTrack& track, bool pause) {
  WaveOutDevice& device = Device(track);
  device.paused = pause;
  if (device.handle) {
    if (pause) {
      waveOutPause(device.handle);
    } else if (device.playing) {
      waveOutRestart(device.handle);
    }
  }
  return pause;
}

// Off closes the device (which drops whatever it still holds); on opens it again.
bool DeviceOn(SoundTrack& track, bool on) {
  WaveOutDevice& device = Device(track);
  if (!on) {
    CloseDevice(device);
    return false;
  }
  // Only a closed device is opened again, and the reopened device starts priming with every buffer
  // free.
  return device.handle || OpenDevice(device);
}

void Close(SoundTrack& track) {
  WaveOutDevice& device = Device(track);
  CloseDevice(device);
  delete[] device.samples;
  // The track's pointers are cleared after the free, so no operation can reach the deleted state.
  delete &device;
  track.driver = nullptr;
  track.ops = nullptr;
}

constexpr SoundDriverOps kWaveOutOps = {Ready, Lock, Submit, SetVolume, SetPan, Pause, DeviceOn, Close};

bool OpenTrack(SoundTrack& track, uint32_t rate, uint32_t bits, uint32_t channels, uint32_t,
               const SoundMovieInfo& movie) {
  auto* device = new (std::nothrow) WaveOutDevice;
  if (!device) return false;
  device->format = PcmFormat(rate, bits, channels);
  const uint32_t bytes_per_second = device->format.nAvgBytesPerSec;
  // Example: 44100 Hz, 16-bit stereo gives 176400 bytes a second; 11025 rounds up to a chunk of
  // 11040, and the threshold of 88224 needs 8 chunks to be reached.
  device->chunk = (bytes_per_second / 16 + 31) & ~31u;
  const uint64_t whole = WholeMovieAudioBytes(movie, bytes_per_second);
  device->threshold = (bytes_per_second / 2 + 31) & ~31u;
  // With a result of 0 the half-second threshold stays; otherwise the smaller value wins, so a
  // short movie starts once its audio is there.
  if (whole != 0) device->threshold = uint32_t(std::min<uint64_t>(device->threshold, whole));
  device->samples = new (std::nothrow) uint8_t[size_t(device->chunk) * kBufferCount];
  if (!device->samples || !OpenDevice(*device)) {
    delete[] device->samples;
    delete device;
    return false;
  }
  // Silence: 8-bit PCM is unsigned and centred at 128, 16-bit PCM is signed with silence at 0.
  std::memset(device->samples, bits == 8 ? 128 : 0, size_t(device->chunk) * kBufferCount);
  AttachDriver(track, &kWaveOutOps, device, device->chunk, bits == 8);
  return true;
}

}  // namespace

// With no waveOut device present, no opener is returned.
SoundTrackOpener InstallWaveOutSound() { return waveOutGetNumDevs() > 0 ? OpenTrack : nullptr; }

}  // namespace vx
