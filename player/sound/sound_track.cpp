/*
 * Implements the track's PCM ring and the pump that moves it to the driver. The decode worker
 * appends through Write, which advances only write_position, while PumpSoundTrack copies from
 * read_position into the driver's locked chunk and advances only read_position. Release stores
 * paired with acquire loads make the copied bytes visible before the new position. The installed
 * opener and the open-track count are library-wide under one mutex, so a driver can be swapped
 * only while no track is open.
 */
#include "player/sound/sound_track.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace vx {
namespace {

constexpr uint32_t kRingReserve = 16;
constexpr uint32_t kPrerollMs = 750;

std::mutex driver_mutex;
SoundTrackOpener installed_opener = nullptr;
int open_tracks = 0;

// Ring bytes to device bytes for one chunk: 8-bit output takes one byte per sample.
void CopyToDevice(const SoundTrack& track, uint8_t* device, uint32_t from, uint32_t bytes) {
  for (uint32_t done = 0; done < bytes;) {
    const uint32_t piece = std::min(bytes - done, track.ring_size - from);
    const uint8_t* source = track.ring + from;
    if (track.eight_bit_output) {
      // For 8-bit output, the second byte of each 16-bit sample is kept and 128 is added: bytes 00
      // 01 become 0x81, and 00 FF become 0x7F.
      for (uint32_t i = 0; i + 1 < piece; i += 2) device[(done + i) / 2] = uint8_t(source[i + 1] + 128);
    } else {
      std::memcpy(device + done, source, piece);
    }
    done += piece;
    from = from + piece == track.ring_size ? 0 : from + piece;
  }
}

}  // namespace

uint32_t SoundTrack::Used() const {
  const uint32_t write = write_position.load(std::memory_order_acquire);
  const uint32_t read = read_position.load(std::memory_order_acquire);
  // Equal positions read as empty; e.g. with ring 1000, read 900 and write 100, 200 bytes are
  // used.
  return write >= read ? write - read : ring_size - read + write;
}

uint32_t SoundTrack::Free() const {
  // Rounded down to 16 bytes, then the 16-byte reserve is held back, so the writer never catches
  // up with the reader.
  const uint32_t room = (ring_size - Used()) & ~15u;
  const uint32_t free = room > kRingReserve ? room - kRingReserve : 0;
  return free - free % FrameBytes();
}

void SoundTrack::Write(const uint8_t* bytes, size_t count) {
  uint32_t left = uint32_t(std::min<size_t>(count, Free()));
  left -= left % FrameBytes();
  uint32_t write = write_position.load(std::memory_order_relaxed);
  while (left > 0) {
    const uint32_t piece = std::min(left, ring_size - write);
    std::memcpy(ring + write, bytes, piece);
    bytes += piece;
    left -= piece;
    write = write + piece == ring_size ? 0 : write + piece;
  }
  write_position.store(write, std::memory_order_release);
}

void SoundTrack::Empty(bool prime) {
  write_position.store(0, std::memory_order_relaxed);
  if (!prime || preroll_bytes == 0) {
    read_position.store(0, std::memory_order_release);
    return;
  }
  // The silence sits at the ring's end, so reading starts there and wraps to position 0, where the
  // writer begins.
  std::memset(ring + ring_size - preroll_bytes, 0, preroll_bytes);
  read_position.store(ring_size - preroll_bytes, std::memory_order_release);
}

void AttachDriver(SoundTrack& track, const SoundDriverOps* ops, void* driver, uint32_t device_chunk,
                  bool eight_bit_output) {
  track.ops = ops;
  track.driver = driver;
  track.eight_bit_output = eight_bit_output;
  // chunk_bytes counts ring bytes; with 8-bit output each device byte stands for two ring bytes.
  track.chunk_bytes = device_chunk * (eight_bit_output ? 2 : 1);
  track.latency_ms = 0;
}

uint32_t SoundRingSize(uint32_t decode_buffer_size) {
  const uint64_t scaled = uint64_t(decode_buffer_size) * 5 / 4;
  // E.g. 10000 scales to 12500, rounds up to 12544, and adds the 16-byte reserve: 12560.
  return uint32_t(std::min<uint64_t>((scaled + 255) & ~uint64_t(255), 0x7FFFFF00u)) + kRingReserve;
}

uint32_t PrerollBytes(uint32_t output_rate, uint32_t channels, uint32_t latency_ms,
                      uint32_t ring_size) {
  const uint64_t ms = latency_ms >= kPrerollMs ? 0 : kPrerollMs - latency_ms;
  // E.g. 44100 Hz stereo with 250 ms of latency: 44100 * 2 * 2 * 500 / 1000 = 88200 bytes.
  uint64_t bytes = (uint64_t(output_rate) * channels * 2 * ms / 1000) & ~uint64_t(3);
  if (bytes + kRingReserve > ring_size) bytes = ring_size > kRingReserve ? ring_size - kRingReserve : 0;
  return uint32_t(bytes - bytes % (channels * 2));
}

uint64_t WholeMovieAudioBytes(const SoundMovieInfo& movie, uint32_t bytes_per_second) {
  if (movie.rate_numerator == 0 || movie.rate_denominator == 0) return 0;
  return uint64_t(movie.frame_count) * movie.rate_denominator * bytes_per_second /
         movie.rate_numerator;
}

void PumpSoundTrack(SoundTrack& track, uint32_t current_frame) {
  if (!track.ops) return;
  const bool tail = current_frame >= track.tail_frame;
  track.in_tail = tail;
  while (track.ops->ready(track)) {
    uint32_t available = track.Used();
    // Outside the tail, the pump waits until more than one chunk is buffered; in the tail,
    // anything left goes out.
    if (available <= track.chunk_bytes && (!tail || available == 0)) return;
    uint32_t device_bytes = 0;
    uint8_t* device = track.ops->lock(track, &device_bytes);
    if (!device || device_bytes == 0) return;
    // The device's size is converted to ring bytes and capped by what the ring holds, in whole
    // frames.
    uint32_t bytes = track.eight_bit_output ? device_bytes * 2 : device_bytes;
    bytes = std::min(bytes, available);
    bytes -= bytes % track.FrameBytes();
    if (bytes == 0) return;
    const uint32_t read = track.read_position.load(std::memory_order_acquire);
    CopyToDevice(track, device, read, bytes);
    const uint32_t next = read + bytes >= track.ring_size ? read + bytes - track.ring_size : read + bytes;
    track.read_position.store(next, std::memory_order_release);
    // submit takes device bytes, which is half the ring count for 8-bit output.
    track.ops->submit(track, track.eight_bit_output ? bytes / 2 : bytes);
  }
}

bool InstallSoundOutput(SoundDriverInstaller installer) {
  std::lock_guard<std::mutex> guard(driver_mutex);
  // Refused while tracks are open, since they still run on the current driver.
  if (open_tracks > 0) return false;
  installed_opener = installer ? installer() : nullptr;
  return installed_opener != nullptr;
}

SoundTrackOpener InstalledSoundOpener() {
  std::lock_guard<std::mutex> guard(driver_mutex);
  return installed_opener;
}

void CountSoundTrack(int change) {
  std::lock_guard<std::mutex> guard(driver_mutex);
  open_tracks += change;
}

}  // namespace vx
