/*
 * Decodes the batches of a plane's nine bundles from the bit stream. StartPlaneBundles zeroes and
 * binds the buffers, sets each bundle's capacity and count width, turns the end limit into a last
 * bit, and reads the value trees in the stream's order. At each refill, RefillBundles reads a
 * count for every open, used-up bundle and hands it to DecodeBatch, which picks the decoder for
 * that kind. A decoder returns false once a value reaches past the limit, and the bundle then
 * closes. The colour decoder keeps a context across batches in the PlaneBundles it shares.
 */
#include "player/codec/bundle.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace vx {

namespace {

// The value whose bit length is the bundle's count width.
uint32_t CountRange(BundleKind kind, uint32_t plane_width) {
  // For a plane 640 wide, blocks is 80, so the colour range is 64 * 80 + 511 = 5631, which has a
  // bit length of 13.
  const uint32_t blocks = plane_width / 8;
  switch (kind) {
    case kSubBlockTypes:
      return plane_width / 16 + 511;
    case kColours:
      return 64 * blocks + 511;
    case kPatterns:
      return 8 * blocks + 511;
    case kRuns:
      return 48 * blocks + 511;
    default:
      return blocks + 511;
  }
}

unsigned ValueSize(BundleKind kind) {
  // The DC bundles store int16_t values, so their capacity in values is half their buffer's byte
  // size.
  return kind == kIntraBlockDc || kind == kInterBlockDc ? 2 : 1;
}

// True when the last value read took a word at or past the end limit: the batch
// stops there and the bundle closes.
bool Overran(const BitReader& reader, ptrdiff_t last_bit) {
  return reader.Passed(last_bit);
}

// The one-value form: a 4-bit value given to all `count` values of the batch.
bool DecodeOneNibble(BitReader& reader, ptrdiff_t last_bit, Bundle& bundle, uint32_t count) {
  // Overran is checked only after the read, so a nibble that reaches past the limit leaves the
  // buffer untouched.
  const uint8_t value = uint8_t(reader.Read(4));
  if (Overran(reader, last_bit)) return false;
  std::memset(bundle.bytes, value, count);
  return true;
}

bool DecodeTypes(BitReader& reader, ptrdiff_t last_bit, Bundle& bundle, uint32_t count) {
  if (reader.Read(1)) return DecodeOneNibble(reader, last_bit, bundle, count);
  static constexpr uint32_t kRepeats[4] = {4, 8, 12, 32};
  uint8_t last = 0;
  for (uint32_t i = 0; i < count;) {
    const uint8_t symbol = ReadTreeValue(reader, bundle.tree);
    if (Overran(reader, last_bit)) return false;
    // Symbols 0-11 are literal types and become the value that later repeats copy. Symbols 12-15
    // index kRepeats, and `last` starts at 0, so a repeat before any literal fills zeros.
    if (symbol < 12) {
      bundle.bytes[i++] = last = symbol;
      continue;
    }
    const uint32_t repeat = kRepeats[symbol - 12];
    // A repeat longer than the values still missing ends the decoding; the batch
    // keeps its full length.
    if (repeat > count - i) break;
    std::memset(bundle.bytes + i, last, repeat);
    i += repeat;
  }
  return true;
}

uint8_t ReadColour(BitReader& reader, PlaneBundles& bundles) {
  // The previous colour's high nibble picks the tree for this one. The context carries over
  // between batches and rows and is reset only by StartPlaneBundles.
  const uint8_t high = ReadTreeValue(reader, bundles.high_nibble[bundles.colour_context]);
  const uint8_t low = ReadTreeValue(reader, bundles[kColours].tree);
  bundles.colour_context = high;
  const uint8_t colour = uint8_t(high << 4 | low);
  // Older streams store a sign and magnitude around 128: 0x85 gives 128 - 5 = 123, and 0x05 gives
  // 133.
  if (!bundles.older_colours) return colour;
  const uint8_t magnitude = colour & 0x7F;
  return uint8_t((colour & 0x80) ? 128 - magnitude : 128 + magnitude);
}

bool DecodeColours(BitReader& reader, PlaneBundles& bundles, uint32_t count) {
  Bundle& bundle = bundles[kColours];
  if (reader.Read(1)) {
    const uint8_t colour = ReadColour(reader, bundles);
    if (Overran(reader, bundles.last_bit)) return false;
    std::memset(bundle.bytes, colour, count);
    return true;
  }
  for (uint32_t i = 0; i < count; ++i) {
    bundle.bytes[i] = ReadColour(reader, bundles);
    if (Overran(reader, bundles.last_bit)) return false;
  }
  return true;
}

bool DecodePatterns(BitReader& reader, ptrdiff_t last_bit, Bundle& bundle, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t low = ReadTreeValue(reader, bundle.tree);
    const uint8_t high = ReadTreeValue(reader, bundle.tree);
    if (Overran(reader, last_bit)) return false;
    // The low nibble comes first: low 3 and high 10 give 0xA3.
    bundle.bytes[i] = uint8_t(low | high << 4);
  }
  return true;
}

// A magnitude followed, when not 0, by a sign bit (1 = negative).
int32_t WithSign(BitReader& reader, uint32_t magnitude) {
  // The sign bit is read only when the magnitude is non-zero, so a zero costs no sign bit.
  return magnitude != 0 && reader.Read(1) ? -int32_t(magnitude) : int32_t(magnitude);
}

bool DecodeOffsets(BitReader& reader, ptrdiff_t last_bit, const SignedTreeTable& values,
                   Bundle& bundle, uint32_t count) {
  if (reader.Read(1)) {
    // The one-value form holds a 4-bit magnitude plus a sign, giving -15..15, stored as an int8_t
    // byte pattern.
    const int8_t value = int8_t(WithSign(reader, reader.Read(4)));
    if (Overran(reader, last_bit)) return false;
    std::memset(bundle.bytes, uint8_t(value), count);
    return true;
  }
  for (uint32_t i = 0; i < count; ++i) {
    bundle.bytes[i] = uint8_t(ReadSignedTreeValue(reader, values));
    if (Overran(reader, last_bit)) return false;
  }
  return true;
}

bool DecodeRuns(BitReader& reader, ptrdiff_t last_bit, Bundle& bundle, uint32_t count) {
  if (reader.Read(1)) return DecodeOneNibble(reader, last_bit, bundle, count);
  for (uint32_t i = 0; i < count; ++i) {
    bundle.bytes[i] = ReadTreeValue(reader, bundle.tree);
    if (Overran(reader, last_bit)) return false;
  }
  return true;
}

bool DecodeDc(BitReader& reader, ptrdiff_t last_bit, Bundle& bundle, uint32_t count,
              bool signed_first) {
  int16_t* values = bundle.words();
  // The first value is 11 unsigned bits for intra DC, or a 10-bit magnitude with a sign for inter
  // DC. It is kept as uint16_t, so later deltas wrap modulo 65536.
  uint16_t previous =
      uint16_t(signed_first ? WithSign(reader, reader.Read(10)) : int32_t(reader.Read(11)));
  if (Overran(reader, last_bit)) return false;
  values[0] = int16_t(previous);
  // After the first value, groups of up to eight values share a 4-bit delta width, and width 0
  // repeats the previous value. With count 10, the groups are values 1-8 and then value 9 alone.
  for (uint32_t group = 1; group < count; group += 8) {
    const uint32_t group_end = std::min(count, group + 8);
    const unsigned delta_bits = reader.Read(4);
    if (Overran(reader, last_bit)) return false;
    for (uint32_t i = group; i < group_end; ++i) {
      if (delta_bits != 0) {
        previous = uint16_t(previous + WithSign(reader, reader.Read(delta_bits)));
        if (Overran(reader, last_bit)) return false;
      }
      values[i] = int16_t(previous);
    }
  }
  return true;
}

bool DecodeBatch(BitReader& reader, BundleKind kind, uint32_t count, PlaneBundles& bundles) {
  Bundle& bundle = bundles[kind];
  const ptrdiff_t limit = bundles.last_bit;
  switch (kind) {
    case kBlockTypes:
    case kSubBlockTypes:
      return DecodeTypes(reader, limit, bundle, count);
    case kColours:
      return DecodeColours(reader, bundles, count);
    case kPatterns:
      return DecodePatterns(reader, limit, bundle, count);
    case kXOffsets:
    case kYOffsets:
      // Subtracting kXOffsets gives table 0 for X and 1 for Y.
      return DecodeOffsets(reader, limit, bundles.offset_values[kind - kXOffsets], bundle, count);
    case kIntraBlockDc:
      return DecodeDc(reader, limit, bundle, count, false);
    case kInterBlockDc:
      return DecodeDc(reader, limit, bundle, count, true);
    default:
      return DecodeRuns(reader, limit, bundle, count);
  }
}

}  // namespace

unsigned BundleCountWidth(BundleKind kind, uint32_t plane_width) {
  // Very wide planes would need more: their counts stay 15 bits wide.
  return std::min(unsigned(std::bit_width(CountRange(kind, plane_width))), 15u);
}

uint32_t BundleCapacity(BundleKind kind, uint32_t plane_width) {
  const uint32_t blocks = plane_width / 8;
  switch (kind) {
    case kSubBlockTypes:
      // Capacities round down to a multiple of 16: width 640 gives 40 + 527 = 567, which becomes
      // 560.
      return (plane_width / 16 + 527) & ~15u;
    case kColours:
      return 64 * blocks + 512;
    case kPatterns:
      return (8 * blocks + 527) & ~15u;
    case kIntraBlockDc:
    case kInterBlockDc:
      // The DC capacity is rounded in bytes and then halved into values: 80 blocks give 1199
      // bytes, rounded to 1184, which is 592 values.
      return ((2 * blocks + 1039) & ~15u) / 2;
    case kRuns:
      return (48 * blocks + 527) & ~15u;
    default:
      return (blocks + 527) & ~15u;
  }
}

void StartPlaneBundles(BitReader& reader, const BundleBuffers& buffers, uint32_t plane_width,
                       bool older_colours, size_t end_limit, PlaneBundles* bundles) {
  for (int k = 0; k < kBundleCount; ++k) {
    const BundleKind kind = BundleKind(k);
    Bundle& bundle = bundles->bundle[k];
    // The zero fill means stale takes from a bundle that never got a batch yield zeros.
    std::memset(buffers.data[k], 0, buffers.size[k]);
    bundle.bytes = buffers.data[k];
    // Never trust a capacity beyond the buffer the caller sized.
    bundle.capacity =
        std::min(BundleCapacity(kind, plane_width), buffers.size[k] / ValueSize(kind));
    bundle.count_width = BundleCountWidth(kind, plane_width);
    bundle.read = 0;
    bundle.end = 0;
    bundle.closed = false;
  }
  bundles->colour_context = 0;
  bundles->older_colours = older_colours;
  // Passed(last_bit) becomes true exactly when position() reaches end_limit + 4.
  bundles->last_bit = reader.LastBitBelow(end_limit + 4);
  // The trees are read in stream order, so reordering these reads would misparse the stream.
  ReadValueTree(reader, &bundles->bundle[kBlockTypes].tree);
  ReadValueTree(reader, &bundles->bundle[kSubBlockTypes].tree);
  for (ValueTree& tree : bundles->high_nibble) ReadValueTree(reader, &tree);
  for (BundleKind kind : {kColours, kPatterns, kXOffsets, kYOffsets, kRuns}) {
    ReadValueTree(reader, &bundles->bundle[kind].tree);
  }
  for (BundleKind kind : {kXOffsets, kYOffsets}) {
    // The signed tables need the offset trees, so they can only be built after those trees are
    // read.
    BuildSignedTreeTable(bundles->bundle[kind].tree, &bundles->offset_values[kind - kXOffsets]);
  }
}

// Works on a local copy of the reader, which stays in registers: the batches' byte
// stores could otherwise alias its fields.
void RefillBundles(BitReader& stream, PlaneBundles* bundles) {
  BitReader reader = stream;
  for (int k = 0; k < kBundleCount; ++k) {
    Bundle& bundle = bundles->bundle[k];
    // A closed bundle, or one with unread values, reads no bits, not even a count.
    if (bundle.closed || bundle.read < bundle.end) continue;
    const uint32_t count = reader.Read(bundle.count_width);
    // The count bits are consumed even when a count of 0 or one above capacity closes the bundle
    // for the rest of the plane.
    if (count == 0 || count > bundle.capacity) {
      bundle.closed = true;
      continue;
    }
    bundle.read = 0;
    bundle.end = count;
    // A failed batch keeps end = count, but closing it sends every later take to the stale values.
    if (!DecodeBatch(reader, BundleKind(k), count, *bundles)) bundle.closed = true;
  }
  // The copy's position is written back, so the caller's reader continues after the batches.
  stream = reader;
}

}  // namespace vx
