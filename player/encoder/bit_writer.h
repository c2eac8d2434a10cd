// Writes the video bit stream: fields of n bits, bit 0 first, packed from the least
// significant end of little-endian 32-bit words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vx {

class BitWriter {
 public:
  // The low n bits (0..32) of value, bit 0 first.
  void Write(uint32_t value, unsigned n);
  // Every bit another writer holds, in order.
  void Append(const BitWriter& other);
  // Zero bits up to the next word boundary.
  void AlignToWord();
  // Empties the stream, keeping its storage.
  void Clear() {
    words_.clear();
    bits_ = 0;
  }

  size_t bit_count() const { return bits_; }
  // The stream padded with zero bits to whole words.
  std::vector<uint8_t> Bytes() const;
  // The same into `bytes`, whose storage is reused.
  void CopyBytes(std::vector<uint8_t>* bytes) const;

 private:
  std::vector<uint32_t> words_;
  size_t bits_ = 0;
};

}  // namespace vx
