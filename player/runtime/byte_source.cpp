/*
 * Implements reading for the two byte sources. A memory source copies straight out of its block
 * after a bounds check that cannot overflow. A file source seeks to its region base plus the
 * requested offset and then needs one complete fread. Both return false rather than hand back part
 * of the bytes asked for.
 */
#include "player/runtime/byte_source.h"

#include <cstring>
#include <limits>

namespace vx {

namespace {

// Both _fseeki64 and fseeko take a signed offset, so any position above the largest int64_t is
// refused here instead of being passed on as a negative value.
bool SeekTo(std::FILE* file, uint64_t position) {
  if (position > uint64_t(std::numeric_limits<int64_t>::max())) return false;
#if defined(_WIN32)
  return _fseeki64(file, int64_t(position), SEEK_SET) == 0;
#else
  return fseeko(file, off_t(position), SEEK_SET) == 0;
#endif
}

}  // namespace

bool MemoryByteSource::ReadAt(uint64_t offset, void* dest, size_t count) {
  // The end is checked as count against the bytes left after offset, not as offset + count, so the
  // sum can never wrap. Example: size 100, offset 90, count 20 fails because 20 > 10. A read of
  // zero bytes exactly at the end succeeds.
  if (offset > size_ || count > size_ - offset) return false;
  if (count != 0) std::memcpy(dest, data_ + offset, count);
  return true;
}

std::unique_ptr<FileByteSource> FileByteSource::Open(const std::string& path,
                                                     uint64_t region_offset) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return nullptr;
  return std::unique_ptr<FileByteSource>(new FileByteSource(file, region_offset));
}

FileByteSource::~FileByteSource() {
  std::fclose(file_);
}

bool FileByteSource::ReadAt(uint64_t offset, void* dest, size_t count) {
  // Refuses any offset that would make base_ + offset wrap past the top of uint64_t.
  if (offset > std::numeric_limits<uint64_t>::max() - base_) return false;
  if (!SeekTo(file_, base_ + offset)) return false;
  // A short read at end of file counts as failure. A count of zero returns true after a successful
  // seek.
  return std::fread(dest, 1, count, file_) == count;
}

}  // namespace vx
