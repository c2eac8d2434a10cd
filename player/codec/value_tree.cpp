/*
 * Builds, at compile time, the codes of the 16 symbol indices for each of 16 shapes. Each shape
 * also gets a table indexed by its longest code's worth of stream bits, holding code length << 4 |
 * index. A static_assert checks that every table slot is filled exactly once. ReadValueTree reads
 * a shape number and then a symbol map: identity for shape 0, otherwise a listed map or a map
 * built by merging. BuildSignedTreeTable widens a tree's table by one bit so that a sign bit is
 * folded into the same lookup.
 */
#include "player/codec/value_tree.h"

#include <array>

namespace vx {

namespace {

constexpr unsigned kLongestCode = kLongestTreeCode;
constexpr unsigned kTableSize = 1u << kLongestCode;

// Code lengths by symbol index of the canonical shapes 2-15.
constexpr uint8_t kCanonicalLengths[kTreeShapeCount][kTreeSymbolCount] = {
    {},
    {},
    {2, 2, 4, 4, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5},
    {2, 3, 3, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5},
    {3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 5},
    {3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5},
    {2, 4, 4, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5, 5, 5},
    {1, 3, 3, 5, 5, 5, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6},
    {1, 2, 5, 5, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6},
    {1, 3, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6, 6, 6},
    {2, 2, 3, 4, 4, 5, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6},
    {1, 4, 4, 4, 4, 5, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6},
    {2, 2, 2, 5, 5, 5, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6},
    {1, 3, 3, 3, 6, 6, 6, 6, 7, 7, 7, 7, 7, 7, 7, 7},
    {1, 3, 3, 3, 5, 6, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7},
    {2, 2, 3, 3, 3, 6, 6, 6, 6, 6, 7, 7, 7, 7, 7, 7},
};

// Shape 1 is not canonical: its codes as written in stream order.
constexpr const char* kShapeOneCodes[kTreeSymbolCount] = {
    "0",     "1000",  "11000", "10100", "11100", "10010", "11010", "10110",
    "11110", "11001", "10101", "11101", "10011", "11011", "10111", "11111",
};

struct ShapeCodes {
  unsigned max_bits = 0;
  TreeCode codes[kTreeSymbolCount] = {};
};

constexpr uint32_t ReverseBits(uint32_t value, unsigned length) {
  uint32_t reversed = 0;
  for (unsigned i = 0; i < length; ++i) reversed |= ((value >> i) & 1) << (length - 1 - i);
  return reversed;
}

constexpr ShapeCodes MakeShapeCodes(unsigned shape) {
  ShapeCodes shape_codes;
  // Shape 0 gives each index its own 4-bit code, so the 4 peeked bits are the index itself.
  if (shape == 0) {
    shape_codes.max_bits = 4;
    for (unsigned i = 0; i < kTreeSymbolCount; ++i) shape_codes.codes[i] = {i, 4};
    return shape_codes;
  }
  if (shape == 1) {
    shape_codes.max_bits = 5;
    for (unsigned i = 0; i < kTreeSymbolCount; ++i) {
      TreeCode code{0, 0};
      for (const char* c = kShapeOneCodes[i]; *c != 0; ++c) {
        // Characters go in stream order, the first into bit 0. For example, "1000" becomes bits 1
        // with length 4.
        code.bits |= uint32_t(*c - '0') << code.length++;
      }
      shape_codes.codes[i] = code;
    }
    return shape_codes;
  }
  // Canonical: by increasing length, ties by index, counting upward; the first
  // stream bit is the most significant bit of the code.
  uint32_t next_code = 0;
  unsigned previous_length = 0;
  for (unsigned length = 1; length <= kLongestCode; ++length) {
    for (unsigned i = 0; i < kTreeSymbolCount; ++i) {
      if (kCanonicalLengths[shape][i] != length) continue;
      // Worked number for shape 2: indices 0 and 1 get 00 and 01; the move to length 4 shifts 2 to
      // 1000 for index 2. Reversed for stream order, that is bits 1.
      next_code <<= length - previous_length;
      previous_length = length;
      shape_codes.codes[i] = {ReverseBits(next_code, length), length};
      // Lengths are visited in ascending order, so this ends as the longest length present.
      shape_codes.max_bits = length;
      ++next_code;
    }
  }
  return shape_codes;
}

struct ShapeTables {
  ShapeCodes codes[kTreeShapeCount];
  uint8_t entries[kTreeShapeCount][kTableSize] = {};
  bool complete = true;
};

constexpr ShapeTables MakeShapeTables() {
  ShapeTables tables;
  for (unsigned shape = 0; shape < kTreeShapeCount; ++shape) {
    tables.codes[shape] = MakeShapeCodes(shape);
    const unsigned size = 1u << tables.codes[shape].max_bits;
    for (unsigned index = 0; index < kTreeSymbolCount; ++index) {
      const TreeCode code = tables.codes[shape].codes[index];
      // Every slot whose low `length` bits equal the code receives the entry. For example, a
      // length-2 code with bits 1 in a 32-slot table fills slots 1, 5, ..., 29.
      for (unsigned e = code.bits; e < size; e += 1u << code.length) {
        tables.complete = tables.complete && tables.entries[shape][e] == 0;
        tables.entries[shape][e] = uint8_t(code.length << 4 | index);
      }
    }
    for (unsigned e = 0; e < size; ++e) {
      // No code has length 0, so a zero entry means no code reached that slot; an overlap is
      // caught above.
      tables.complete = tables.complete && tables.entries[shape][e] != 0;
    }
  }
  return tables;
}

constexpr ShapeTables kShapeTables = MakeShapeTables();
static_assert(kShapeTables.complete, "every shape is a complete prefix code");

const std::array<TreeShapeTable, kTreeShapeCount> kShapes = [] {
  std::array<TreeShapeTable, kTreeShapeCount> shapes{};
  for (unsigned s = 0; s < kTreeShapeCount; ++s) {
    // Each shape pairs its longest length with its own row of kShapeTables.entries.
    shapes[s] = {kShapeTables.codes[s].max_bits, kShapeTables.entries[s]};
  }
  return shapes;
}();

void ReadListedMap(BitReader& reader, ValueTree* tree) {
  // Three bits give 1 to 8 listed indices.
  const unsigned listed = reader.Read(3) + 1;
  bool used[kTreeSymbolCount] = {};
  for (unsigned i = 0; i < listed; ++i) {
    tree->map[i] = uint8_t(reader.Read(4));
    used[tree->map[i]] = true;
  }
  // The unlisted indices follow in increasing order; with repeated indices some of
  // them no longer fit and are dropped.
  unsigned position = listed;
  for (unsigned index = 0; index < kTreeSymbolCount && position < kTreeSymbolCount; ++index) {
    // Worked number: listed 5, 5, 2 leaves positions 3-15, which is 13 slots for the 14 unused
    // indices, so 15 is dropped.
    if (!used[index]) tree->map[position++] = uint8_t(index);
  }
}

void ReadMergedMap(BitReader& reader, ValueTree* tree) {
  // Depth 0 only reads the pair swaps. Depth 3 merges runs of 2, 4 and 8 into one ordered list of
  // 16.
  const unsigned depth = reader.Read(2);
  uint8_t list[kTreeSymbolCount];
  for (unsigned i = 0; i < kTreeSymbolCount; i += 2) {
    const bool swap = reader.Read(1) != 0;
    list[i] = uint8_t(swap ? i + 1 : i);
    list[i + 1] = uint8_t(swap ? i : i + 1);
  }
  for (unsigned run = 2; run < 2u << depth; run *= 2) {
    uint8_t merged[kTreeSymbolCount];
    for (unsigned start = 0; start < kTreeSymbolCount; start += 2 * run) {
      const uint8_t* a = list + start;
      const uint8_t* b = list + start + run;
      unsigned ia = 0, ib = 0, out = start;
      while (ia < run && ib < run) merged[out++] = reader.Read(1) ? b[ib++] : a[ia++];
      while (ia < run) merged[out++] = a[ia++];
      while (ib < run) merged[out++] = b[ib++];
    }
    for (unsigned i = 0; i < kTreeSymbolCount; ++i) list[i] = merged[i];
  }
  for (unsigned i = 0; i < kTreeSymbolCount; ++i) tree->map[i] = list[i];
}

}  // namespace

const TreeShapeTable& TreeShape(unsigned shape) {
  return kShapes[shape & 15];
}

TreeCode TreeShapeCode(unsigned shape, unsigned index) {
  return kShapeTables.codes[shape & 15].codes[index & 15];
}

void ReadValueTree(BitReader& reader, ValueTree* tree) {
  const unsigned shape = reader.Read(4);
  // The shape comes from 4 bits, so it indexes kShapes directly.
  tree->max_bits = kShapes[shape].max_bits;
  tree->entries = kShapes[shape].entries;
  if (shape == 0) {
    for (unsigned i = 0; i < kTreeSymbolCount; ++i) tree->map[i] = uint8_t(i);
  } else if (reader.Read(1)) {
    ReadListedMap(reader, tree);
  } else {
    ReadMergedMap(reader, tree);
  }
}

void BuildSignedTreeTable(const ValueTree& tree, SignedTreeTable* table) {
  // One bit beyond the longest code holds the sign when a code of that length is followed by one.
  table->peek_bits = tree.max_bits + 1;
  const unsigned code_mask = (1u << tree.max_bits) - 1;
  for (unsigned bits = 0; bits < 1u << table->peek_bits; ++bits) {
    const uint8_t entry = tree.entries[bits & code_mask];
    const unsigned length = entry >> 4;
    const uint8_t magnitude = tree.map[entry & 15];
    // The sign is the stream bit right after the code. Worked number: a length-2 code for
    // magnitude 3 with bit 2 set gives total 3 and low byte 0xFD. Magnitude 0 takes no sign bit.
    const bool negative = magnitude != 0 && ((bits >> length) & 1) != 0;
    const unsigned total = magnitude != 0 ? length + 1 : length;
    table->entries[bits] = uint16_t(total << 8 | uint8_t(negative ? -magnitude : magnitude));
  }
}

}  // namespace vx
