// The nine value streams (bundles) of a plane. At the start of every row of blocks
// each bundle whose batch is used up reads a fresh batch of values into its buffer;
// the blocks then take values in order.
//
// Taking from a used-up or closed bundle never reads bits: the read position goes
// back to the second 32-bit slot of the buffer (byte 4) and stale values are taken
// from there on. A bundle whose read position is again before its old batch end
// counts as having unread values and skips its next refill.
#pragma once

#include <cstddef>
#include <cstdint>

#include "player/codec/bit_reader.h"
#include "player/codec/value_tree.h"

namespace vx {

enum BundleKind : int {
  kBlockTypes,
  kSubBlockTypes,
  kColours,
  kPatterns,
  kXOffsets,
  kYOffsets,
  kIntraBlockDc,
  kInterBlockDc,
  kRuns,
  kBundleCount,
};

// Count width (bits) and capacity (values) of a bundle in a plane `plane_width` wide.
unsigned BundleCountWidth(BundleKind kind, uint32_t plane_width);
uint32_t BundleCapacity(BundleKind kind, uint32_t plane_width);

struct Bundle {
  uint8_t* bytes = nullptr;  // the DC bundles hold int16_t values
  uint32_t capacity = 0;
  unsigned count_width = 0;
  uint32_t read = 0;  // index of the next value
  uint32_t end = 0;   // values in the current batch
  bool closed = false;
  ValueTree tree;

  bool has_value() const { return !closed && read < end; }
  int16_t* words() const { return reinterpret_cast<int16_t*>(bytes); }

  // The index of the value a block takes next.
  uint32_t TakeIndex() {
    if (closed || read >= end) read = kStaleStart;
    return read++;
  }
  uint8_t Take() { return bytes[TakeIndex()]; }
  int16_t TakeWord() {
    if (closed || read >= end) read = kStaleStart / 2;
    return words()[read++];
  }

  static constexpr uint32_t kStaleStart = 4;
};

// Every bundle of a plane plus the colour context.
struct PlaneBundles {
  Bundle bundle[kBundleCount];
  ValueTree high_nibble[16];         // colour trees by context
  SignedTreeTable offset_values[2];  // the X and Y offset trees with their signs
  unsigned colour_context = 0;
  bool older_colours = false;  // older bitstream: colours stored in sign form
  // No word at or past the end limit may feed a batch: a value whose last bit lies
  // beyond this one (BitReader::LastBitBelow) ends its batch.
  ptrdiff_t last_bit = 0;

  Bundle& operator[](BundleKind kind) { return bundle[kind]; }

  // Takes the motion offsets of a block: Y from the same batch index as X.
  void TakeMotion(int* dx, int* dy) {
    Bundle& x = bundle[kXOffsets];
    Bundle& y = bundle[kYOffsets];
    const uint32_t index = x.TakeIndex();
    *dx = int8_t(x.bytes[index]);
    *dy = int8_t(y.bytes[index]);
    y.read = x.read;
  }
};

// Binds the buffers (zero-filled here), sets widths and capacities for a plane
// `plane_width` wide, and reads the trees from the stream.
struct BundleBuffers {
  uint8_t* data[kBundleCount];
  uint32_t size[kBundleCount];
};
void StartPlaneBundles(BitReader& reader, const BundleBuffers& buffers, uint32_t plane_width,
                       bool older_colours, size_t end_limit, PlaneBundles* bundles);

// Refills every used-up bundle, in bundle order.
void RefillBundles(BitReader& reader, PlaneBundles* bundles);

}  // namespace vx
