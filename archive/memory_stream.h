// Streams over memory: a read-only view of bytes the caller keeps alive, and a growable buffer.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "archive/stream.h"

namespace infs {

class TMemoryViewStream final : public TStream {
 public:
  explicit TMemoryViewStream(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  std::size_t Read(void* buffer, std::size_t count) override;
  int64_t Seek(int64_t offset, SeekOrigin origin) override;

 private:
  std::span<const uint8_t> bytes_;
  int64_t position_ = 0;
};

// A read-write stream over its own growing buffer.
class TMemoryStream final : public TStream {
 public:
  std::size_t Read(void* buffer, std::size_t count) override;
  std::size_t Write(const void* buffer, std::size_t count) override;
  int64_t Seek(int64_t offset, SeekOrigin origin) override;

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  std::vector<uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  int64_t position_ = 0;
};

}  // namespace infs
