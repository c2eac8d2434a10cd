// MD5 message digest (RFC 1321), fed incrementally.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace infs {

using Md5Digest = std::array<uint8_t, 16>;

class Md5 {
 public:
  Md5();
  void Update(const void* data, std::size_t size);
  Md5Digest Finish();

 private:
  void Compress(const uint8_t* blocks, std::size_t count);

  // The chaining words that Compress updates and Finish emits.
  uint32_t state_[4];
  // Bytes fed so far. Finish turns it into a bit count.
  uint64_t length_ = 0;
  // Input waiting for a full block. Only the first pending_size_ bytes are valid.
  uint8_t pending_[64];
  std::size_t pending_size_ = 0;
};

Md5Digest Md5Of(std::span<const uint8_t> bytes);
std::string ToHex(const Md5Digest& digest);  // lower-case

}  // namespace infs
