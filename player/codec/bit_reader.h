// Bit reader shared by the video planes, the coefficient reader and the audio
// decoder: little-endian 32-bit words, bits taken from the least significant end.
//
// The reader never touches a byte at or past the end it was given; the bytes of a
// word that lie there read as zero. The position (the offset of the next word to
// load) still advances by four per loaded word, so callers can tell how far the
// stream would have gone.
//
// Inside, the bits wait in a 64-bit cache filled eight bytes at a time, so most
// fields cost a mask and a shift; the position is worked out from the bits consumed,
// as if whole words had been loaded one at a time when the first of their bits was
// needed.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vx {

class BitReader {
 public:
  BitReader(const uint8_t* data, size_t size, size_t start = 0)
      : data_(data),
        size_(size),
        fast_end_(size >= 8 ? size - 7 : 0),
        start_(start),
        fetch_(start) {}

  // A field of n bits (1..32); bit 0 of the result is the first bit consumed.
  uint32_t Read(unsigned n) {
    if (n > count_) Refill();
    const uint32_t field = uint32_t(cache_ & ((uint64_t(1) << n) - 1));
    cache_ >>= n;
    count_ -= n;
    return field;
  }

  // Read(1), on the hot path of coefficient lists.
  uint32_t ReadBit() {
    if (count_ == 0) Refill();
    const uint32_t bit = uint32_t(cache_ & 1);
    cache_ >>= 1;
    --count_;
    return bit;
  }

  // The next n bits (1..32) as Read(n) would give them, without consuming any: the
  // position does not move.
  uint32_t Peek(unsigned n) {
    if (n > count_) Refill();
    return uint32_t(cache_ & ((uint64_t(1) << n) - 1));
  }

  // Consumes n bits (0..32) that a Peek of at least n has just shown.
  void Skip(unsigned n) {
    cache_ >>= n;
    count_ -= n;
  }

  // Bits consumed since the start.
  size_t consumed_bits() const { return (fetch_ - start_) * 8 - count_; }

  // Limits checked once per value: position() >= offset exactly when
  // Passed(LastBitBelow(offset)), which costs a subtraction instead of rounding to words.
  ptrdiff_t LastBitBelow(size_t offset) const {
    if (offset <= start_) return ptrdiff_t(start_ * 8) - 1;
    return ptrdiff_t(start_ * 8 + ((offset - start_ + 3) / 4 - 1) * 32);
  }
  bool Passed(ptrdiff_t last_bit) const { return ptrdiff_t(fetch_ * 8 - count_) > last_bit; }

  // Offset (from the data start) of the next word to load.
  size_t position() const { return start_ + (consumed_bits() + 31) / 32 * 4; }
  // Bits of the last loaded word not yet consumed.
  unsigned buffered_bits() const { return unsigned(-consumed_bits() & 31); }

  // The word at the current position as it would be loaded, without loading it.
  uint32_t PeekWord() const {
    const size_t offset = position();
    uint8_t bytes[4] = {0, 0, 0, 0};
    if (offset < size_) std::memcpy(bytes, data_ + offset, size_ - offset < 4 ? size_ - offset : 4);
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
  }

 private:
  // Tops the cache up to at least 56 bits. The bits above count_ already in the
  // cache are the stream's own, so or-ing the same bytes over them changes nothing.
  void Refill() {
    if (fetch_ < fast_end_) {
      cache_ |= LoadEight(data_ + fetch_) << count_;
      fetch_ += (63 - count_) >> 3;
      count_ |= 56;
      return;
    }
    RefillNearEnd();
  }

  static_assert(std::endian::native == std::endian::little, "the cache takes words as stored");
  static uint64_t LoadEight(const uint8_t* at) {
    uint64_t word;
    std::memcpy(&word, at, 8);
    return word;
  }

  // Byte by byte, zeros at and past the end.
  void RefillNearEnd() {
    for (; count_ <= 56; count_ += 8, ++fetch_) {
      const uint64_t byte = fetch_ < size_ ? data_[fetch_] : 0;
      cache_ |= byte << count_;
    }
  }

  const uint8_t* data_;
  size_t size_;
  size_t fast_end_;  // a refill below it may load eight whole bytes
  size_t start_;
  size_t fetch_;  // offset of the first byte not yet in the cache
  uint64_t cache_ = 0;
  unsigned count_ = 0;  // bits of the cache not yet consumed
};

}  // namespace vx
