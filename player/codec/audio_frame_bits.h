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
      : reader_(data, end, position), end_(end) {}

  // False, with nothing consumed, when the packet has run out.
  bool Read(unsigned count, uint32_t& field) {
    if (count > reader_.buffered_bits() && reader_.position() >= end_) return false;
    field = reader_.Read(count);
    return true;
  }

  // Offset of the next word to load: the end of what the frame has read.
  size_t position() const { return reader_.position(); }

 private:
  BitReader reader_;
  size_t end_;
};

}  // namespace vx
