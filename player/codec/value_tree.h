// Value trees: 16 fixed prefix-code shapes over the symbol indices 0-15, each paired
// with a symbol map sent in the stream. Reading a value peeks the shape's longest
// code (never loading a word for the peek), looks the code up, and consumes only its
// length.
#pragma once

#include <cstdint>

#include "player/codec/bit_reader.h"

namespace vx {

constexpr int kTreeShapeCount = 16;
constexpr int kTreeSymbolCount = 16;
constexpr unsigned kLongestTreeCode = 7;

// One entry per value of the shape's longest-code bits (bit 0 = first stream bit):
// code length in the high four bits, symbol index in the low four.
struct TreeShapeTable {
  unsigned max_bits;
  const uint8_t* entries;
};
const TreeShapeTable& TreeShape(unsigned shape);

// The code of a symbol index as stream bits: `length` bits, the first in bit 0.
struct TreeCode {
  uint32_t bits;
  unsigned length;
};
TreeCode TreeShapeCode(unsigned shape, unsigned index);

struct ValueTree {
  unsigned max_bits = 4;
  const uint8_t* entries = nullptr;
  uint8_t map[kTreeSymbolCount] = {};
};

// Reads a shape number and its symbol map.
void ReadValueTree(BitReader& reader, ValueTree* tree);

inline uint8_t ReadTreeValue(BitReader& reader, const ValueTree& tree) {
  const uint8_t entry = tree.entries[reader.Peek(tree.max_bits)];
  reader.Skip(entry >> 4);
  return tree.map[entry & 15];
}

// A tree whose values are magnitudes, each followed when not 0 by a sign bit (1 =
// negative), read with one lookup: entries by the next peek_bits stream bits, the
// code and sign length in the high byte, the signed value in the low one.
struct SignedTreeTable {
  unsigned peek_bits = 5;
  uint16_t entries[1u << (kLongestTreeCode + 1)] = {};
};
void BuildSignedTreeTable(const ValueTree& tree, SignedTreeTable* table);

inline int8_t ReadSignedTreeValue(BitReader& reader, const SignedTreeTable& table) {
  const uint16_t entry = table.entries[reader.Peek(table.peek_bits)];
  reader.Skip(entry >> 8);
  return int8_t(entry & 0xFF);
}

}  // namespace vx
