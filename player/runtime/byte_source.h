// Where the bytes of a movie come from: a whole file, a region of a file that
// starts at a byte offset (a movie appended to another file), or a block in memory.
// Offsets given to ReadAt count from the first byte of the movie.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace vx {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads exactly `count` bytes at `offset`; false on an I/O error or a short read.
  virtual bool ReadAt(uint64_t offset, void* dest, size_t count) = 0;
};

class MemoryByteSource final : public ByteSource {
 public:
  MemoryByteSource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool ReadAt(uint64_t offset, void* dest, size_t count) override;

 private:
  const uint8_t* data_;
  size_t size_;
};

class FileByteSource final : public ByteSource {
 public:
  // Opens `path` for reading; the movie starts `region_offset` bytes into the file.
  // Null when the file cannot be opened.
  static std::unique_ptr<FileByteSource> Open(const std::string& path, uint64_t region_offset = 0);
  ~FileByteSource() override;
  bool ReadAt(uint64_t offset, void* dest, size_t count) override;

 private:
  FileByteSource(std::FILE* file, uint64_t region_offset) : file_(file), base_(region_offset) {}
  std::FILE* file_;
  uint64_t base_;
};

}  // namespace vx
