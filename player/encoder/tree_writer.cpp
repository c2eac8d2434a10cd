/*
 * Builds value trees for writing. Merged and Listed check their input, fill the 16-entry map and
 * record the description as bits packed from the low end of a 64-bit field, starting with the
 * 4-bit shape and a form bit (0 merged, 1 listed). WriteDescription sends those bits, and
 * WriteValue sends a value as the shape's code for its first position in the map.
 */
#include "player/encoder/tree_writer.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "player/codec/value_tree.h"

namespace vx {

namespace {

// Writes the merge-form bits that order 0..15 by `key` (its position in the map)
// and returns the order they give.
template <typename Out>
std::array<uint8_t, 16> WriteMerges(Out& out, const uint8_t (&key)[16], unsigned depth) {
  std::array<uint8_t, 16> list;
  for (unsigned i = 0; i < 16; i += 2) {
    const bool swap = key[i] > key[i + 1];
    out.Write(swap, 1);
    list[i] = uint8_t(swap ? i + 1 : i);
    list[i + 1] = uint8_t(swap ? i : i + 1);
  }
  // Merge passes run over runs of 2, 4 and 8 at depth 3, one pass per depth step; depth 0 leaves
  // only the sorted pairs.
  for (unsigned run = 2; run < 2u << depth; run *= 2) {
    std::array<uint8_t, 16> merged;
    unsigned count = 0;
    for (unsigned start = 0; start < 16; start += 2 * run) {
      unsigned a = start, b = start + run;
      const unsigned a_end = start + run, b_end = start + 2 * run;
      // A bit is written only while both runs have entries; the rest is copied without bits.
      while (a < a_end && b < b_end) {
        const bool take_b = key[list[b]] < key[list[a]];
        out.Write(take_b, 1);
        merged[count++] = take_b ? list[b++] : list[a++];
      }
      while (a < a_end) merged[count++] = list[a++];
      while (b < b_end) merged[count++] = list[b++];
    }
    list = merged;
  }
  return list;
}

}  // namespace

void TreeCoder::Description::Write(uint32_t value, unsigned n) {
  if (length + n > 64) throw std::logic_error("tree description longer than 64 bits");
  bits |= uint64_t(value & ((1u << n) - 1)) << length;
  length += n;
}

void TreeCoder::WriteDescription(BitWriter& out) const {
  // Sent as the low 32 bits, then the remaining bits.
  out.Write(uint32_t(description_.bits), std::min(description_.length, 32u));
  if (description_.length > 32)
    out.Write(uint32_t(description_.bits >> 32), description_.length - 32);
}

TreeCoder TreeCoder::Merged(unsigned shape, std::span<const uint8_t> map, unsigned depth) {
  if (shape == 0 || shape > 15 || map.size() != 16 || depth > 3) {
    throw std::invalid_argument("merged tree: shape 1-15, 16 values, depth 0-3");
  }
  uint8_t key[16];
  bool seen[16] = {};
  for (unsigned i = 0; i < 16; ++i) {
    if (map[i] > 15 || seen[map[i]]) throw std::invalid_argument("merged tree: not a permutation");
    seen[map[i]] = true;
    // key inverts map (key[v] is v's position), so fully sorting 0..15 by key gives back map; map
    // {3, 0, ...} sets key[3] = 0 and key[0] = 1.
    key[map[i]] = uint8_t(i);
  }
  TreeCoder coder;
  coder.shape_ = shape;
  coder.description_ = {0, 0};
  coder.description_.Write(shape, 4);
  coder.description_.Write(0, 1);
  coder.description_.Write(depth, 2);
  // At depth 3 the merge bits number at most 8 + 12 + 14 + 15 = 49, so 56 with the 7-bit header.
  const std::array<uint8_t, 16> order = WriteMerges(coder.description_, key, depth);
  if (!std::equal(order.begin(), order.end(), map.begin())) {
    throw std::invalid_argument("merged tree: order not reachable with this depth");
  }
  for (unsigned i = 0; i < 16; ++i) coder.map_[i] = map[i];
  return coder;
}

TreeCoder TreeCoder::Listed(unsigned shape, std::span<const uint8_t> listed) {
  if (shape == 0 || shape > 15 || listed.empty() || listed.size() > 8) {
    throw std::invalid_argument("listed tree: shape 1-15, 1 to 8 indices");
  }
  TreeCoder coder;
  coder.shape_ = shape;
  coder.description_ = {0, 0};
  coder.description_.Write(shape, 4);
  coder.description_.Write(1, 1);
  coder.description_.Write(unsigned(listed.size() - 1), 3);
  bool used[16] = {};
  unsigned position = 0;
  for (uint8_t index : listed) {
    // Indices are masked to 4 bits and repeats are kept: listed {5, 5} gives 5, 5, 0-4, 6-14, and
    // 15 is left out of the map, so CanCode(15) is false.
    coder.description_.Write(index & 15, 4);
    coder.map_[position++] = index & 15;
    used[index & 15] = true;
  }
  for (unsigned index = 0; index < 16 && position < 16; ++index) {
    if (!used[index]) coder.map_[position++] = uint8_t(index);
  }
  return coder;
}

bool TreeCoder::CanCode(uint8_t value) const {
  for (uint8_t v : map_) {
    if (v == value) return true;
  }
  return false;
}

void TreeCoder::WriteValue(BitWriter& out, uint8_t value) const {
  for (unsigned index = 0; index < 16; ++index) {
    if (map_[index] != value) continue;
    const TreeCode code = TreeShapeCode(shape_, index);
    out.Write(code.bits, code.length);
    return;
  }
  throw std::invalid_argument("tree value not in the map");
}

}  // namespace vx
