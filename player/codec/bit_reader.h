// Bit reader shared by the video planes, the coefficient reader and the audio
// decoder: little-endian 32-bit words, bits taken from the least significant end.
//
// The reader never touches a byte at or past the end it was given; the bytes of a
// word that lie there read as zero. The position (the offset of the next word to
// load) still advances by four per loaded word, so callers can tell how far the
// stream would have gone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vx {

class BitReader {
 public:
  BitReader(const uint8_t* data, size_t size, size_t start = 0)
      : data_(data), size_(size), next_(start) {}

  // A field of n bits (1..32); bit 0 of the result is the first bit consumed.
  uint32_t Read(unsigned n) {
    if (n <= count_) {
      const uint32_t field = n == 32 ? bits_ : bits_ & ((1u << n) - 1);
      bits_ = n == 32 ? 0 : bits_ >> n;
      count_ -= n;
      return field;
    }
    const unsigned low_bits = count_;
    const uint32_t low = bits_;
    const uint32_t word = LoadWord();
    const unsigned high_bits = n - low_bits;
    const uint32_t high = high_bits == 32 ? word : word & ((1u << high_bits) - 1);
    bits_ = high_bits == 32 ? 0 : word >> high_bits;
    count_ = 32 - high_bits;
    return low_bits == 0 ? high : low | (high << low_bits);
  }

  // Read(1), on the hot path of coefficient lists.
  uint32_t ReadBit() {
    if (count_ == 0) {
      bits_ = LoadWord();
      count_ = 32;
    }
    const uint32_t bit = bits_ & 1;
    bits_ >>= 1;
    --count_;
    return bit;
  }

  // Offset (from the data start) of the next word to load.
  size_t position() const { return next_; }
  unsigned buffered_bits() const { return count_; }
  uint32_t buffered_value() const { return bits_; }

  // The next n bits (1..32) as Read(n) would give them, without consuming any and
  // without loading a word: the position does not move.
  uint32_t Peek(unsigned n) const {
    const uint64_t mask = (uint64_t(1) << n) - 1;
    if (n <= count_) return uint32_t(bits_ & mask);
    return uint32_t((bits_ | uint64_t(PeekWord()) << count_) & mask);
  }

  // The word at the current position as it would be loaded, without loading it.
  uint32_t PeekWord() const { return WordAt(next_); }

 private:
  uint32_t WordAt(size_t offset) const {
    uint8_t bytes[4] = {0, 0, 0, 0};
    if (offset < size_ && size_ - offset >= 4) {
      std::memcpy(bytes, data_ + offset, 4);  // the common case: one whole word
    } else if (offset < size_) {
      std::memcpy(bytes, data_ + offset, size_ - offset);  // the last bytes, then zeros
    }
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
  }

  uint32_t LoadWord() {
    const uint32_t word = WordAt(next_);
    next_ += 4;
    return word;
  }

  const uint8_t* data_;
  size_t size_;
  size_t next_;
  uint32_t bits_ = 0;
  unsigned count_ = 0;
};

}  // namespace vx
