// Value trees on the writing side: a shape (0-15) and the symbol map that the
// reader will build, sent in one of its two forms (listed or merged).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "player/encoder/bit_writer.h"

namespace vx {

class TreeCoder {
 public:
  // Shape 0: a plain 4-bit field with the identity map.
  TreeCoder() = default;
  // A map of the 16 values, sent by the merge form with `depth` merges (0-3); the
  // order must be one that `depth` merges of swapped pairs can produce.
  static TreeCoder Merged(unsigned shape, std::span<const uint8_t> map, unsigned depth = 3);
  static TreeCoder Merged(unsigned shape, const std::vector<uint8_t>& map, unsigned depth = 3) {
    return Merged(shape, std::span<const uint8_t>(map), depth);
  }
  // 1 to 8 listed indices (repeats allowed); the unlisted ones follow in increasing
  // order up to position 15.
  static TreeCoder Listed(unsigned shape, std::span<const uint8_t> listed);
  static TreeCoder Listed(unsigned shape, const std::vector<uint8_t>& listed) {
    return Listed(shape, std::span<const uint8_t>(listed));
  }

  void WriteDescription(BitWriter& out) const;
  bool CanCode(uint8_t value) const;
  void WriteValue(BitWriter& out, uint8_t value) const;
  unsigned shape() const { return shape_; }
  size_t description_bits() const { return description_.length; }
  const uint8_t* map() const { return map_; }

 private:
  unsigned shape_ = 0;
  uint8_t map_[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  // The description, held in place (it is at most 56 bits long) so that trees are
  // made and copied without allocating.
  struct Description {
    uint64_t bits = 0;
    unsigned length = 4;  // shape 0
    void Write(uint32_t value, unsigned n);
  };
  Description description_;
};

}  // namespace vx
