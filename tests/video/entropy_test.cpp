// Value trees and bundles against hand-built bit streams.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "player/codec/bundle.h"
#include "player/codec/value_tree.h"
#include "player/codec/video_decoder.h"
#include "tests/video/stream_builder.h"

namespace vx {
namespace {

ValueTree IdentityTree(unsigned shape) {
  ValueTree tree;
  tree.max_bits = TreeShape(shape).max_bits;
  tree.entries = TreeShape(shape).entries;
  for (int i = 0; i < 16; ++i) tree.map[i] = uint8_t(i);
  return tree;
}

TEST(ValueTree, ShapesDecodeTheirCodes) {
  const struct {
    unsigned shape;
    const char* code;
    uint8_t index;
  } cases[] = {
      {0, "1011", 13},  {1, "0", 0},       {1, "1000", 1},   {1, "11000", 2},
      {1, "10011", 12}, {1, "11111", 15},  {2, "00", 0},     {2, "01", 1},
      {2, "1000", 2},   {2, "10100", 4},   {2, "11111", 15}, {7, "0", 0},
      {7, "101", 2},    {7, "11010", 5},   {7, "110110", 6}, {13, "1111111", 15},
      {14, "11100", 4}, {14, "111010", 5}, {15, "100", 2},   {15, "1111111", 15},
  };
  for (const auto& c : cases) {
    // The code, then a marker the reader must find right after it.
    const std::vector<uint8_t> bytes = StreamBuilder().Code(c.code).Field(0x2D, 7).Bytes();
    BitReader reader(bytes.data(), bytes.size());
    EXPECT_EQ(ReadTreeValue(reader, IdentityTree(c.shape)), c.index) << c.shape << " " << c.code;
    EXPECT_EQ(reader.Read(7), 0x2Du) << c.shape << " " << c.code;
  }
}

TEST(ValueTree, PeekingAtTheEndOfAWordLoadsNothing) {
  // 30 bits of padding, then the 2-bit code "01" of shape 2 fills the word exactly.
  const std::vector<uint8_t> bytes = StreamBuilder().Field(0, 30).Code("01").Field(7, 4).Bytes();
  BitReader reader(bytes.data(), bytes.size());
  reader.Read(30);
  EXPECT_EQ(ReadTreeValue(reader, IdentityTree(2)), 1);
  EXPECT_EQ(reader.position(), 4u);  // the 5-bit peek did not load the next word
}

TEST(ValueTree, SignedTableReadsTheValueAndItsSignBit) {
  // Every shape, with a map that puts 0 in a different place for each, over random bits:
  // one lookup must give what a tree read and a sign bit (for values not 0) give.
  uint32_t seed = 12345;
  const auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 24; };
  for (unsigned shape = 0; shape < kTreeShapeCount; ++shape) {
    ValueTree tree = IdentityTree(shape);
    std::swap(tree.map[0], tree.map[shape]);
    SignedTreeTable table;
    BuildSignedTreeTable(tree, &table);
    std::vector<uint8_t> bytes(256);
    for (uint8_t& byte : bytes) byte = uint8_t(next());
    BitReader by_table(bytes.data(), bytes.size());
    BitReader by_tree(bytes.data(), bytes.size());
    for (int i = 0; i < 200; ++i) {
      const int magnitude = ReadTreeValue(by_tree, tree);
      const int expected = magnitude != 0 && by_tree.Read(1) ? -magnitude : magnitude;
      ASSERT_EQ(ReadSignedTreeValue(by_table, table), expected) << shape << " " << i;
      ASSERT_EQ(by_table.consumed_bits(), by_tree.consumed_bits()) << shape << " " << i;
    }
  }
}

TEST(ValueTree, ReadingMaps) {
  const struct {
    const char* what;
    std::vector<uint8_t> stream;
    std::vector<uint8_t> map;
    unsigned bits;
  } cases[] = {
      {"shape 0 is the identity",
       StreamBuilder().Field(0, 4).Bytes(),
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
       4},
      {"listed with a repeat drops the last unlisted",
       StreamBuilder()
           .Field(3, 4)
           .Field(1, 1)
           .Field(2, 3)
           .Field(5, 4)
           .Field(5, 4)
           .Field(0, 4)
           .Bytes(),
       {5, 5, 0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14},
       20},
      {"listed, eight indices",
       StreamBuilder()
           .Field(9, 4)
           .Field(1, 1)
           .Field(7, 3)
           .Field(15, 4)
           .Field(14, 4)
           .Field(13, 4)
           .Field(12, 4)
           .Field(11, 4)
           .Field(10, 4)
           .Field(9, 4)
           .Field(8, 4)
           .Bytes(),
       {15, 14, 13, 12, 11, 10, 9, 8, 0, 1, 2, 3, 4, 5, 6, 7},
       40},
      {"merge depth 0 only swaps pairs",
       StreamBuilder().Field(4, 4).Field(0, 1).Field(0, 2).Code("10000001").Bytes(),
       {1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 14},
       15},
      {"merge depth 1",
       StreamBuilder()
           .Field(4, 4)
           .Field(0, 1)
           .Field(1, 2)
           .Code("00000000")
           .Code("101")
           .Code("00")
           .Code("00")
           .Code("11")
           .Bytes(),
       {2, 0, 3, 1, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15, 12, 13},
       24},
  };
  for (const auto& c : cases) {
    BitReader reader(c.stream.data(), c.stream.size());
    ValueTree tree;
    ReadValueTree(reader, &tree);
    EXPECT_EQ(std::vector<uint8_t>(tree.map, tree.map + 16), c.map) << c.what;
    EXPECT_EQ(reader.position() * 8 - reader.buffered_bits(), c.bits) << c.what;
  }
}

TEST(Bundles, CountWidthsAndCapacities) {
  EXPECT_EQ(BundleCountWidth(kBlockTypes, 1024), 10u);
  EXPECT_EQ(BundleCountWidth(kColours, 1024), 14u);
  EXPECT_EQ(BundleCountWidth(kBlockTypes, 512), 10u);
  EXPECT_EQ(BundleCountWidth(kColours, 512), 13u);
  EXPECT_EQ(BundleCountWidth(kSubBlockTypes, 8), 9u);
  EXPECT_EQ(BundleCountWidth(kColours, 32760), 15u);  // capped
  EXPECT_EQ(BundleCapacity(kBlockTypes, 1024), 640u);
  EXPECT_EQ(BundleCapacity(kColours, 1024), 8704u);
  EXPECT_EQ(BundleCapacity(kIntraBlockDc, 1024), 640u);
  EXPECT_EQ(BundleCapacity(kRuns, 1024), 6656u);
}

// Bundles of an 8-pixel-wide plane: every count is 10 bits except SubBlockTypes (9).
class EightWidePlane {
 public:
  explicit EightWidePlane(bool older = false) : older_(older) {
    const BundleSizes sizes = ComputeBundleSizes(8);
    for (int k = 0; k < kBundleCount; ++k) {
      storage_[k].assign(sizes.size[k], 0);
      buffers_.data[k] = storage_[k].data();
      buffers_.size[k] = sizes.size[k];
    }
  }

  // Starts the plane with 23 shape-0 trees (4 bits each), then `rows` of refill data
  // from the next word on.
  void Start(StreamBuilder rows) {
    StreamBuilder stream;
    stream.Field(0, 32).Field(0, 32).Field(0, 28).Field(0, 4);
    bytes_ = stream.Bytes();
    const std::vector<uint8_t> more = rows.Bytes();
    bytes_.insert(bytes_.end(), more.begin(), more.end());
    reader_ = BitReader(bytes_.data(), bytes_.size());
    StartPlaneBundles(reader_, buffers_, 8, older_, bytes_.size() + 4, &bundles_);
    reader_.Read(4);  // the padding up to the rows
  }
  void Refill() { RefillBundles(reader_, &bundles_); }
  Bundle& operator[](BundleKind kind) { return bundles_[kind]; }
  PlaneBundles& bundles() { return bundles_; }
  BitReader& reader() { return reader_; }

 private:
  bool older_;
  std::vector<uint8_t> storage_[kBundleCount];
  BundleBuffers buffers_;
  std::vector<uint8_t> bytes_;
  BitReader reader_{nullptr, 0};
  PlaneBundles bundles_;
};

// Count fields of 0 for the bundles after `kind` (closing them).
StreamBuilder& CloseFrom(StreamBuilder& stream, int first) {
  for (int k = first; k < kBundleCount; ++k) stream.Field(0, k == kSubBlockTypes ? 9 : 10);
  return stream;
}

TEST(Bundles, BlockTypeRepeatsAndStaleValues) {
  StreamBuilder stream;
  // Row 0: 40 types, all 7 (one-value form).
  stream.Field(40, 10).Field(1, 1).Field(7, 4);
  CloseFrom(stream, kSubBlockTypes);
  // Row 1: 40 types: symbol 15 repeats the start value 0 32 times, then 5, then 13
  // (8 repeats) with only 7 values missing ends the batch.
  stream.Field(40, 10).Field(0, 1).Field(15, 4).Field(5, 4).Field(13, 4);
  EightWidePlane plane;
  plane.Start(stream);
  plane.Refill();
  Bundle& types = plane[kBlockTypes];
  for (int i = 0; i < 40; ++i) EXPECT_EQ(types.Take(), 7);
  plane.Refill();
  for (int i = 0; i < 32; ++i) EXPECT_EQ(types.Take(), 0) << i;
  EXPECT_EQ(types.Take(), 5);
  for (int i = 33; i < 40; ++i) EXPECT_EQ(types.Take(), 7) << "stale " << i;
  EXPECT_TRUE(plane[kSubBlockTypes].closed);
}

TEST(Bundles, UsedUpBatchesRestartAtByteFour) {
  StreamBuilder stream;
  stream.Field(0, 10).Field(0, 9);
  // Colours: six values sent one by one (high nibble tree, then low nibble tree).
  stream.Field(6, 10).Field(0, 1);
  for (int v = 1; v <= 6; ++v) stream.Field(v, 4).Field(v, 4);
  CloseFrom(stream, kPatterns);
  EightWidePlane plane;
  plane.Start(stream);
  plane.Refill();
  Bundle& colours = plane[kColours];
  for (int v = 1; v <= 6; ++v) EXPECT_EQ(colours.Take(), v * 17);
  EXPECT_FALSE(colours.has_value());
  EXPECT_EQ(colours.Take(), 5 * 17);  // byte 4
  EXPECT_TRUE(colours.has_value());   // before the old batch end again: no refill
  plane.Refill();
  EXPECT_EQ(colours.Take(), 6 * 17);
  EXPECT_EQ(colours.Take(), 5 * 17);
  // A closed bundle always gives the byte-4 value.
  Bundle& patterns = plane[kPatterns];
  EXPECT_TRUE(patterns.closed);
  EXPECT_EQ(patterns.Take(), 0);
  EXPECT_EQ(patterns.Take(), 0);
}

TEST(Bundles, OlderColoursAndTheColourContext) {
  StreamBuilder stream;
  stream.Field(0, 10).Field(0, 9);
  // 0x85 (high 8 by tree 0, low 5), then 0x05 (high 0 by tree 8, low 5).
  stream.Field(2, 10).Field(0, 1).Field(8, 4).Field(5, 4).Field(0, 4).Field(5, 4);
  CloseFrom(stream, kPatterns);
  for (bool older : {false, true}) {
    EightWidePlane plane(older);
    plane.Start(stream);
    plane.Refill();
    EXPECT_EQ(plane[kColours].Take(), older ? 123 : 0x85);
    EXPECT_EQ(plane[kColours].Take(), older ? 133 : 0x05);
    EXPECT_EQ(plane.bundles().colour_context, 0u);
  }
}

TEST(Bundles, MotionOffsetsAreTakenInStep) {
  StreamBuilder rows;
  rows.Field(0, 10).Field(0, 9).Field(0, 10).Field(0, 10);
  // X: 3, -2, 0 one by one; Y: four values of -9 (one-value form).
  rows.Field(3, 10).Field(0, 1).Field(3, 4).Field(0, 1).Field(2, 4).Field(1, 1).Field(0, 4);
  rows.Field(4, 10).Field(1, 1).Field(9, 4).Field(1, 1);
  CloseFrom(rows, kIntraBlockDc);
  EightWidePlane plane;
  plane.Start(rows);
  plane.Refill();
  int dx, dy;
  // The fourth block finds X used up: both offsets come from index 4, where Y holds
  // no value of its batch.
  const int expected_x[] = {3, -2, 0, 0};
  const int expected_y[] = {-9, -9, -9, 0};
  for (int i = 0; i < 4; ++i) {
    plane.bundles().TakeMotion(&dx, &dy);
    EXPECT_EQ(dx, expected_x[i]) << i;
    EXPECT_EQ(dy, expected_y[i]) << i;
    EXPECT_EQ(plane[kYOffsets].read, plane[kXOffsets].read);
  }
}

TEST(Bundles, DcValuesComeInGroupsOfEight) {
  StreamBuilder rows;
  for (int k = 0; k < kIntraBlockDc; ++k) rows.Field(0, k == kSubBlockTypes ? 9 : 10);
  // Intra: 10 values. First 2040; group 1: 3-bit deltas +5 -3 0 +7 -1 +2 +4 -6;
  // group 2 (one value): L = 0, repeats.
  rows.Field(10, 10).Field(2040, 11).Field(3, 4);
  for (int delta : {5, -3, 0, 7, -1, 2, 4, -6}) {
    rows.Field(unsigned(std::abs(delta)), 3);
    if (delta != 0) rows.Field(delta < 0, 1);
  }
  rows.Field(0, 4);
  // Inter: 2 values, first -5, then +10 wrapping nothing.
  rows.Field(2, 10).Field(5, 10).Field(1, 1).Field(4, 4).Field(10, 4).Field(0, 1);
  rows.Field(0, 10);
  EightWidePlane plane;
  plane.Start(rows);
  plane.Refill();
  const int16_t intra[] = {2040, 2045, 2042, 2042, 2049, 2048, 2050, 2054, 2048, 2048};
  for (int16_t value : intra) EXPECT_EQ(plane[kIntraBlockDc].TakeWord(), value);
  EXPECT_EQ(plane[kInterBlockDc].TakeWord(), -5);
  EXPECT_EQ(plane[kInterBlockDc].TakeWord(), 5);
  EXPECT_EQ(plane[kIntraBlockDc].TakeWord(), 2042);  // stale: value 2
}

TEST(Bundles, ABatchThatRunsPastTheDataClosesTheBundle) {
  StreamBuilder stream;
  stream.Field(0, 10).Field(0, 9);
  stream.Field(500, 10).Field(0, 1);  // 500 colours, but the data ends here
  EightWidePlane plane;
  plane.Start(stream);
  plane.Refill();
  EXPECT_TRUE(plane[kColours].closed);
  EXPECT_TRUE(plane[kRuns].closed);  // its count read zeros
}

}  // namespace
}  // namespace vx
