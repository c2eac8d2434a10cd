// Writes audio bitstreams: little-endian 32-bit words filled from the least
// significant bit, the mirror of the decoder's bit reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vx {

class AudioBitWriter {
 public:
  // Appends the low `count` bits (0..32) of value, bit 0 first.
  void Write(uint32_t value, unsigned count) {
    if (count == 0) return;
    const uint64_t field = count == 32 ? value : value & ((uint32_t{1} << count) - 1);
    pending_ |= field << pending_bits_;
    pending_bits_ += count;
    if (pending_bits_ >= 32) {
      EmitWord(static_cast<uint32_t>(pending_));
      pending_ >>= 32;
      pending_bits_ -= 32;
    }
  }

  // Pads to a whole word with zero bits.
  void AlignToWord() {
    if (pending_bits_ > 0) Write(0, 32 - pending_bits_);
  }

  size_t bit_count() const { return bytes_.size() * 8 + pending_bits_; }

  // The bytes of the whole words written so far (align first to include the rest).
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  void EmitWord(uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8)
      bytes_.push_back(static_cast<uint8_t>(word >> shift));
  }

  std::vector<uint8_t> bytes_;
  uint64_t pending_ = 0;
  unsigned pending_bits_ = 0;
};

}  // namespace vx
