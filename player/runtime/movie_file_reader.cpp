// The built-in file reader of MovieSource: the read-ahead ring, its fill step, frame
// reads from the ring or straight from the file, and the simulated read speed.
#include <algorithm>
#include <cstring>

#include "player/runtime/movie_source.h"
#include "player/runtime/playback_clock.h"

namespace vx {
namespace {

// The smallest ring ever granted is two read chunks plus room to align the ring's start.
constexpr uint32_t kSmallestGrant = 2 * kReadChunk + kRingAlignment;  // 0x41000

void Lock(MovieSource& source) { source.hooks.lock(source.hooks.context); }
bool TryLock(MovieSource& source) { return source.hooks.try_lock(source.hooks.context); }
void Unlock(MovieSource& source) { source.hooks.unlock(source.hooks.context); }

bool MovieBusy(const MovieSource& source) {
  return source.hooks.movie_busy && source.hooks.movie_busy->load(std::memory_order_relaxed);
}

// Reads at a movie offset, seeking only when the file is elsewhere; a short read marks
// the source failed. Returns the bytes read.
uint32_t ReadFromFile(MovieSource& source, uint64_t offset, void* destination, uint32_t bytes) {
  // A read at the current file position needs no seek. A failed seek marks the source failed and
  // reads nothing.
  if (offset != source.file_position && !SeekFile(source.file, source.base_offset + offset)) {
    source.error.store(true, std::memory_order_release);
    return 0;
  }
  const uint32_t got = uint32_t(ReadFile(source.file, destination, bytes));
  // The position advances only by the bytes actually read, so after a short read it still matches
  // the file.
  source.file_position = offset + got;
  source.bytes_read.fetch_add(got, std::memory_order_relaxed);
  if (got < bytes) source.error.store(true, std::memory_order_release);
  return got;
}

// Holds the reader back to the simulated speed: the bytes read since `started` may
// not have taken less time than they would on a device of that speed.
void ApplySimulatedSpeed(MovieSource& source, uint32_t bytes, uint64_t started) {
  if (source.speed == 0) return;
  // The debt grows by the time the bytes would take at the simulated speed, minus the time they
  // actually took. For example, 65536 bytes at 1000000 bytes per second owe 65 ms; if the read
  // took 15 ms, that adds 50 ms.
  source.speed_debt_ms += int64_t(uint64_t(bytes) * 1000 / source.speed) + int64_t(started) -
                          int64_t(ClockNow());
  // Zero or negative debt is credit, and it shortens later waits.
  if (source.speed_debt_ms <= 0) return;
  const uint64_t waiting_from = ClockNow();
  uint64_t now = waiting_from;
  // The wait uses zero-length sleeps until the debt has elapsed. The overshoot is subtracted too,
  // so the debt can go negative.
  while (int64_t(now - waiting_from) < source.speed_debt_ms) {
    CurrentTimeSource().Sleep(0);
    now = ClockNow();
  }
  source.speed_debt_ms -= int64_t(now - waiting_from);
}

// Empties the ring and restarts it at `position`: the first chunk will land at the
// position's offset inside its 128 KB slot, so later chunks stay on boundaries.
void RestartRing(MovieSource& source, uint64_t position) {
  // head is the position's offset inside its chunk. The bytes before it in the first slot stay
  // unused, so free starts head bytes short of ring_size and read_offset starts at head.
  const uint32_t head = uint32_t(position % kReadChunk);
  source.file_position = position;
  source.logical_position = position;
  source.write_offset = 0;
  source.read_offset = head;
  source.fill.store(0, std::memory_order_relaxed);
  source.free.store(source.ring_size - head, std::memory_order_relaxed);
  if (!SeekFile(source.file, source.base_offset + position)) {
    source.error.store(true, std::memory_order_release);
  }
}

// This stays correct only while offset plus bytes is less than twice ring_size.
uint32_t WrapAdd(const MovieSource& source, uint32_t offset, uint32_t bytes) {
  offset += bytes;
  return offset >= source.ring_size ? offset - source.ring_size : offset;
}

void AddReadTime(MovieSource& source, uint64_t started) {
  const uint64_t spent = ClockNow() - started;
  source.file_read_ms.fetch_add(spent, std::memory_order_relaxed);
  (MovieBusy(source) ? source.background_read_ms : source.idle_read_ms)
      .fetch_add(spent, std::memory_order_relaxed);
}

void ReadAt(MovieSource& source, int64_t offset, void* destination, uint32_t bytes) {
  ReadFromFile(source, offset < 0 ? source.file_position : uint64_t(offset), destination, bytes);
}

uint32_t BufferSize(MovieSource&, uint32_t requested) { return GrantedBufferSize(requested); }

void Start(MovieSource& source, void* buffer, uint32_t size, uint64_t end, uint32_t speed) {
  const uintptr_t address = reinterpret_cast<uintptr_t>(buffer);
  // The ring start is rounded up to kRingAlignment and the ring is trimmed to whole chunks. For
  // example, a 0x41000-byte buffer that starts 0x100 past a 0x1000 boundary loses 0xF00 bytes and
  // keeps 0x40000.
  const uintptr_t aligned = (address + kRingAlignment - 1) & ~uintptr_t(kRingAlignment - 1);
  const uint32_t usable = size > aligned - address ? uint32_t(size - (aligned - address)) : 0;
  source.ring = reinterpret_cast<uint8_t*>(aligned);
  source.ring_size = std::min(usable, size / kReadChunk * kReadChunk);
  source.end = end;
  source.speed = speed;
  source.speed_debt_ms = 0;
  const uint64_t position = source.file_position;
  RestartRing(source, position);
  // The wanted fill is the whole ring, or less when fewer bytes remain before the movie end.
  source.target_fill.store(uint32_t(std::min<uint64_t>(source.ring_size, end - std::min(end, position))));
}

int32_t FillStep(MovieSource& source) {
  // A failed or suspended source reads nothing. On lock contention the step yields and returns -1,
  // which sets contention apart from having nothing to read (0).
  if (source.failed() || source.suspended) return 0;
  if (!TryLock(source)) {
    source.hooks.yield(source.hooks.context);
    return -1;
  }
  const uint32_t fill = source.fill.load(std::memory_order_acquire);
  // When less than a chunk is free or the file is at the movie end, the wanted fill is lowered to
  // the current fill.
  if (source.free.load(std::memory_order_acquire) < kReadChunk || source.file_position >= source.end) {
    source.target_fill.store(fill);
    Unlock(source);
    return 0;
  }
  const uint32_t head = uint32_t(source.file_position % kReadChunk);
  // A step reads only up to the next chunk boundary and never past the movie end. It writes at the
  // position's offset inside the slot, and the slot still advances by a whole chunk.
  const uint32_t chunk =
      uint32_t(std::min<uint64_t>(kReadChunk - head, source.end - source.file_position));
  const uint64_t started = ClockNow();
  // chunk_busy tells the copy path that a read is running, so it does not start another.
  source.chunk_busy.store(true, std::memory_order_relaxed);
  const uint32_t got =
      ReadFromFile(source, source.file_position, source.ring + source.write_offset + head, chunk);
  source.chunk_busy.store(false, std::memory_order_relaxed);
  source.write_offset = WrapAdd(source, source.write_offset, kReadChunk);
  source.free.fetch_sub(got, std::memory_order_acq_rel);
  const uint32_t new_fill = source.fill.fetch_add(got, std::memory_order_acq_rel) + got;
  if (new_fill > source.highest_fill.load()) source.highest_fill.store(new_fill);
  ApplySimulatedSpeed(source, got, started);
  AddReadTime(source, started);
  Unlock(source);
  return int32_t(got);
}

// Moves `bytes` buffered bytes out of the ring (or drops them when `destination` is
// null).
void TakeFromRing(MovieSource& source, uint8_t* destination, uint32_t bytes) {
  uint32_t left = bytes;
  while (left > 0) {
    // Each piece ends at the ring end at most, so a wrapped run is copied in two parts.
    const uint32_t piece = std::min(left, source.ring_size - source.read_offset);
    if (destination) {
      std::memcpy(destination, source.ring + source.read_offset, piece);
      destination += piece;
    }
    source.read_offset = WrapAdd(source, source.read_offset, piece);
    left -= piece;
  }
  source.logical_position += bytes;
  source.fill.fetch_sub(bytes, std::memory_order_acq_rel);
  source.free.fetch_add(bytes, std::memory_order_acq_rel);
}

// The player is about to read at `offset`: skip forward inside the ring, or restart
// the ring there when the bytes are behind or not yet read.
void MoveTo(MovieSource& source, uint64_t offset) {
  // A target ahead of the ring's position but within the buffered bytes is reached by dropping
  // bytes. For example, with logical position 1000 and fill 500, offset 1400 drops 400 bytes,
  // while offset 1600 or 900 restarts the ring.
  if (offset < source.logical_position ||
      offset - source.logical_position > source.fill.load(std::memory_order_acquire)) {
    RestartRing(source, offset);
    return;
  }
  TakeFromRing(source, nullptr, uint32_t(offset - source.logical_position));
}

uint32_t ReadFrame(MovieSource& source, uint32_t, uint64_t offset, void* destination,
                   uint32_t bytes) {
  const uint64_t started = ClockNow();
  uint8_t* out = static_cast<uint8_t*>(destination);
  bool locked = false;
  // A read at the ring's position starts without the lock; any other offset locks before moving
  // the ring.
  if (offset != source.logical_position) {
    Lock(source);
    locked = true;
    MoveTo(source, offset);
  }
  uint32_t delivered = 0;
  for (;;) {
    const uint32_t piece = std::min(bytes - delivered, source.fill.load(std::memory_order_acquire));
    TakeFromRing(source, out + delivered, piece);
    delivered += piece;
    if (delivered == bytes || source.failed()) break;
    // On the first shortfall the lock is taken, and the ring is checked again before any file
    // read.
    if (!locked) {
      Lock(source);  // the I/O thread may have delivered meanwhile
      locked = true;
      continue;
    }
    // If the read is still short while the lock is held, the rest comes straight from the file and
    // the ring restarts just past it, so read-ahead continues from there.
    const uint64_t read_started = ClockNow();
    const uint64_t position = source.logical_position;
    const uint32_t got = ReadFromFile(source, position, out + delivered, bytes - delivered);
    delivered += got;
    ApplySimulatedSpeed(source, got, read_started);
    source.file_read_ms.fetch_add(ClockNow() - read_started, std::memory_order_relaxed);
    RestartRing(source, position + got);
    break;
  }
  if (locked) Unlock(source);
  const uint32_t fill = source.fill.load(std::memory_order_acquire);
  uint64_t target = std::min<uint64_t>(source.ring_size,
                                       source.end - std::min(source.end, source.logical_position));
  // A target less than one chunk above the current fill is lowered to the fill. For example, with
  // a fill of 0x3F000 and a target of 0x40000, the target becomes 0x3F000.
  if (target < uint64_t(fill) + kReadChunk) target = fill;
  source.target_fill.store(uint32_t(target));
  source.read_frame_ms.fetch_add(ClockNow() - started, std::memory_order_relaxed);
  return delivered;
}

void Close(MovieSource& source) {
  // A handle given by the caller is left open for the caller to close.
  if (source.file != kNoFile && !source.caller_handle) CloseFile(source.file);
  source.file = kNoFile;
}

bool SuspendResume(MovieSource& source, uint32_t request) {
  if (request & kSourceSuspend) {
    source.suspended = true;
    if (request & kSourceActNow) {
      Lock(source);  // waits for a fill step in progress
      Unlock(source);
    }
  }
  if (request & kSourceResume) {
    source.suspended = false;
    if (request & kSourceActNow) FillStep(source);
  }
  return source.suspended;
}

constexpr MovieSourceOps kFileReaderOps = {ReadAt, ReadFrame, BufferSize, Start,
                                           FillStep, Close, SuspendResume};

}  // namespace

uint32_t GrantedBufferSize(uint32_t requested) {
  // The request is rounded up to whole chunks. Anything up to two chunks gets the smallest grant.
  // Larger requests get kRingAlignment added for aligning the ring, capped at the largest chunk
  // multiple that fits 32 bits. For example, 2.5 chunks becomes three chunks plus kRingAlignment.
  const uint64_t chunks = (uint64_t(requested) + kReadChunk - 1) / kReadChunk * kReadChunk;
  if (chunks <= 2 * kReadChunk - 1) return kSmallestGrant;
  return uint32_t(std::min<uint64_t>(chunks + kRingAlignment, 0xFFFFFFFFu & ~uint64_t(kReadChunk - 1)));
}

bool OpenFileSource(MovieSource& source, const char* path, FileHandle handle, bool handle_given) {
  if (handle_given) {
    // A caller's handle is read from its current position, which becomes movie offset 0. A handle
    // whose position cannot be read is refused.
    const int64_t position = FilePosition(handle);
    if (handle == kNoFile || position < 0) return false;
    source.file = handle;
    source.caller_handle = true;
    source.base_offset = uint64_t(position);
  } else {
    source.file = OpenFileForReading(path);
    if (source.file == kNoFile) return false;
    source.caller_handle = false;
    source.base_offset = 0;
  }
  source.file_position = 0;
  source.ops = &kFileReaderOps;
  return true;
}

}  // namespace vx
