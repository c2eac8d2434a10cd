// The byte-stream abstraction every archive stream follows: read, write, 64-bit seek from the
// beginning, the current position or the end, and a size found by seeking to the end and back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace infs {

enum class SeekOrigin { kBegin, kCurrent, kEnd };

class TStream {
 public:
  virtual ~TStream() = default;
  TStream() = default;
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;

  // Reads up to `count` bytes; returns how many were read (fewer only at the end of the data).
  virtual std::size_t Read(void* buffer, std::size_t count) = 0;
  // Writes up to `count` bytes; returns how many were written. Read-only streams raise.
  virtual std::size_t Write(const void* buffer, std::size_t count);
  // Moves the position and returns the new one.
  virtual int64_t Seek(int64_t offset, SeekOrigin origin) = 0;
  virtual void SetSize(int64_t size);
  virtual int64_t Size();

  int64_t Position() { return Seek(0, SeekOrigin::kCurrent); }
  // Reads or writes exactly `count` bytes or raises EReadError / EWriteError.
  void ReadBuffer(void* buffer, std::size_t count);
  void WriteBuffer(const void* buffer, std::size_t count);
};

using StreamPtr = std::unique_ptr<TStream>;

}  // namespace infs
