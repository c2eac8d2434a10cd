/*
 * Keeps the stream as 32-bit words filled from bit 0 up; bits_ counts the bits written, so the
 * last word may be partial.
 */
#include "player/encoder/bit_writer.h"

namespace vx {

void BitWriter::Write(uint32_t value, unsigned n) {
  if (n == 0) return;
  // Clears stray high bits; n = 32 is left alone because a shift by 32 is undefined.
  if (n < 32) value &= (1u << n) - 1;
  const unsigned used = unsigned(bits_ % 32);
  if (used == 0) words_.push_back(0);
  words_.back() |= value << used;
  // A field that crosses a word boundary spills its high bits: at 28 used bits, an 8-bit field
  // puts 4 bits here and 4 in a new word.
  if (used + n > 32) words_.push_back(value >> (32 - used));
  bits_ += n;
}

void BitWriter::Append(const BitWriter& other) {
  size_t left = other.bits_;
  for (uint32_t word : other.words_) {
    const unsigned n = left < 32 ? unsigned(left) : 32;
    Write(word, n);
    left -= n;
  }
}

void BitWriter::AlignToWord() {
  if (bits_ % 32 != 0) Write(0, unsigned(32 - bits_ % 32));
}

std::vector<uint8_t> BitWriter::Bytes() const {
  std::vector<uint8_t> bytes;
  CopyBytes(&bytes);
  return bytes;
}

void BitWriter::CopyBytes(std::vector<uint8_t>* bytes) const {
  bytes->resize(words_.size() * 4);
  uint8_t* out = bytes->data();
  for (uint32_t word : words_) {
    for (int shift = 0; shift < 32; shift += 8) *out++ = uint8_t(word >> shift);
  }
}

}  // namespace vx
