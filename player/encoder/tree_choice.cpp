#include "player/encoder/tree_choice.h"

#include <algorithm>
#include <numeric>
#include <span>

#include "player/codec/value_tree.h"

namespace vx {

namespace {

// Every shape gives its shortest codes to its lowest indices, so the most frequent
// symbol goes to index 0, the next to index 1, and so on.
uint64_t CodedBits(unsigned shape, const uint32_t (&counts)[16], const uint8_t (&order)[16]) {
  uint64_t bits = 0;
  for (unsigned index = 0; index < 16; ++index) {
    bits += uint64_t(counts[order[index]]) * TreeShapeCode(shape, index).length;
  }
  return bits;
}

}  // namespace

TreeCoder ChooseTree(const uint32_t (&counts)[16]) {
  uint8_t order[16];
  std::iota(order, order + 16, uint8_t(0));
  // Most frequent first, ties in symbol order (an insertion sort: stable, and unlike
  // std::stable_sort it needs no buffer).
  for (unsigned i = 1; i < 16; ++i) {
    for (unsigned j = i; j > 0 && counts[order[j]] > counts[order[j - 1]]; --j) {
      std::swap(order[j], order[j - 1]);
    }
  }
  const unsigned used = unsigned(std::count_if(counts, counts + 16, [](uint32_t c) { return c; }));
  if (used == 0) return TreeCoder();
  unsigned best_shape = 1;
  uint64_t best_bits = CodedBits(1, counts, order);
  for (unsigned shape = 2; shape < 16; ++shape) {
    const uint64_t bits = CodedBits(shape, counts, order);
    if (bits < best_bits) best_bits = bits, best_shape = shape;
  }
  TreeCoder chosen = used <= 8
                         ? TreeCoder::Listed(best_shape, std::span<const uint8_t>(order, used))
                         : TreeCoder::Merged(best_shape, std::span<const uint8_t>(order, 16));
  const uint64_t plain_bits = 4 + CodedBits(0, counts, order);
  return best_bits + chosen.description_bits() < plain_bits ? chosen : TreeCoder();
}

}  // namespace vx
