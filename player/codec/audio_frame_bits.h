// The bit source of one audio frame: the shared bit reader, stopped at the end of the
// packet. A field that would need a word at or past the end is not read; a last word
// only partly inside the packet reads its missing bytes as zero.
#pragma once

#include <cstddef>
#include <cstdint>

#include "player/codec/bit_reader.h"

namespace vx {

class AudioFrameBits {
 public:
  AudioFrameBits(const uint8_t* data, size_t end, size_t position)
      : reader_(data, end, position),
        bits_inside_(end > position ? (end - position + 3) / 4 * 32 : 0) {}

  // False, with nothing consumed, when the packet has run out: when the field would
  // need a word at or past the end, that is a bit past the last word starting inside.
  bool Read(unsigned count, uint32_t& field) {
    if (reader_.consumed_bits() + count > bits_inside_) return false;
    field = reader_.Read(count);
    return true;
  }

  // Offset of the next word to load: the end of what the frame has read.
  size_t position() const { return reader_.position(); }

 private:
  BitReader reader_;
  size_t bits_inside_;  // the bits of the words that start before the end
};

}  // namespace vx
