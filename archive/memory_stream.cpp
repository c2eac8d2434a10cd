/*
 * Two in-memory streams: one read-only over a caller's span, one read-write over its own vector.
 * They share ReadAt and SeekIn, which keep a signed 64-bit position against the current size.
 */
#include "archive/memory_stream.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace infs {

namespace {

// Copies what lies between the position and the end. With size 10, position 8 and count 5, it
// returns 2 and leaves position at 10.
std::size_t ReadAt(std::span<const uint8_t> bytes, int64_t& position, void* buffer,
                   std::size_t count) {
  const int64_t size = static_cast<int64_t>(bytes.size());
  if (position >= size) return 0;
  const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(count, size - position));
  std::memcpy(buffer, bytes.data() + position, n);
  position += static_cast<int64_t>(n);
  return n;
}

// Like a file, a position may lie beyond the end (reads there deliver nothing) but not before 0.
int64_t SeekIn(int64_t size, int64_t& position, int64_t offset, SeekOrigin origin) {
  const int64_t base = origin == SeekOrigin::kBegin     ? 0
                       : origin == SeekOrigin::kCurrent ? position
                                                        : size;
  // Targets below 0, or past the int64 range, leave the position unchanged and return it. Seek(-1,
  // kBegin) just reports where the stream already is.
  if (offset < -base || offset > std::numeric_limits<int64_t>::max() - base) return position;
  position = base + offset;
  return position;
}

}  // namespace

std::size_t TMemoryViewStream::Read(void* buffer, std::size_t count) {
  return ReadAt(bytes_, position_, buffer, count);
}

int64_t TMemoryViewStream::Seek(int64_t offset, SeekOrigin origin) {
  return SeekIn(static_cast<int64_t>(bytes_.size()), position_, offset, origin);
}

std::size_t TMemoryStream::Read(void* buffer, std::size_t count) {
  return ReadAt(bytes_, position_, buffer, count);
}

// After a seek past the end, resize zero-fills the gap. With 4 bytes and position 10, writing 2
// bytes leaves 12 bytes, and bytes 4 to 9 are zero.
std::size_t TMemoryStream::Write(const void* buffer, std::size_t count) {
  if (count == 0) return 0;
  const std::size_t end = static_cast<std::size_t>(position_) + count;
  if (end > bytes_.size()) bytes_.resize(end);
  std::memcpy(bytes_.data() + position_, buffer, count);
  position_ = static_cast<int64_t>(end);
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, SeekOrigin origin) {
  return SeekIn(static_cast<int64_t>(bytes_.size()), position_, offset, origin);
}

}  // namespace infs
