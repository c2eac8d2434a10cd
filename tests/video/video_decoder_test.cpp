#include "player/codec/video_decoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <random>
#include <vector>

#include "player/codec/cpu_features.h"
#include "player/encoder/plane_writer.h"
#include "player/encoder/video_frame_writer.h"
#include "tests/video/picture_fixture.h"

namespace vx {
namespace {

RawContent Gradient(uint8_t base) {
  RawContent raw;
  for (int k = 0; k < 64; ++k) raw.colours[k] = uint8_t(base + 2 * k);  // odd bases never give 0
  return raw;
}

PatternContent Checkers(uint8_t c0, uint8_t c1) {
  PatternContent pattern{c0, c1, {}};
  for (int row = 0; row < 8; ++row) pattern.rows[row] = uint8_t(row % 2 ? 0xAA : 0x55 + row);
  return pattern;
}

// Runs of 16 positions along path 5, then the last run as given.
RunContent Runs(std::vector<unsigned> lengths, uint8_t base) {
  RunContent run;
  run.path = 5;
  for (size_t i = 0; i < lengths.size(); ++i) {
    const bool single = i % 2 == 0;
    uint8_t colours[16];
    for (size_t k = 0; k < 16; ++k) colours[k] = uint8_t(base + 10 * i + k);
    run.Add(lengths[i], single, colours);
  }
  run.last_colour = 0xEE;
  return run;
}

DctContent Dct(int16_t dc, unsigned quantiser, std::vector<std::pair<int, int16_t>> ac = {}) {
  DctContent dct;
  dct.dc = dc;
  dct.quantiser = quantiser;
  for (auto [position, value] : ac) dct.coefficients[position] = value;
  return dct;
}

std::vector<uint8_t> LumaFrame(PlaneWriter& luma, bool older = false) {
  VideoFrameParts parts;
  parts.older_layout = older;
  parts.luma = luma.Finish();
  return AssembleVideoFrame(parts);
}

PlaneTrees ShuffledTrees(unsigned seed) {
  std::mt19937 random(seed);
  PlaneTrees trees;
  const auto shuffled = [&](bool listed) {
    const unsigned shape = 1 + random() % 15;
    std::vector<uint8_t> map(16);
    std::iota(map.begin(), map.end(), 0);
    if (listed)
      return TreeCoder::Listed(shape, {uint8_t(random() % 16), uint8_t(random() % 16), 3});
    std::shuffle(map.begin(), map.end(), random);
    return TreeCoder::Merged(shape, map);
  };
  int n = 0;
  for (TreeCoder* tree : {&trees.block_types, &trees.sub_block_types, &trees.colours,
                          &trees.patterns, &trees.x_offsets, &trees.y_offsets, &trees.runs}) {
    *tree = shuffled(n++ % 3 == 1);
  }
  for (TreeCoder& tree : trees.colour_high) tree = shuffled(n++ % 3 == 1);
  return trees;
}

// Every drawing block type, in one 48x32 luma plane.
void DrawEveryKind(PlaneWriter& plane) {
  plane.Draw(FillContent{0x41});
  plane.Draw(Gradient(7));
  plane.Draw(Checkers(0x10, 0xF0));
  plane.Draw(Runs({16, 16, 16, 16}, 0x20));
  plane.Draw(Runs({16, 16, 16, 15}, 0x60));
  plane.Draw(Dct(1024, 0));
  plane.Draw(Dct(700, 3, {{1, 10}, {8, -7}, {9, 1}, {63, -1}, {27, 300}}));
  plane.Draw(Runs({16, 16, 8, 10}, 0x90));  // stops with 14 left: a longer run ends it
  plane.Draw(FillContent{0x41});
  plane.Draw(FillContent{0x42});
  plane.Draw(Checkers(3, 4));
  plane.Draw(Dct(2047, 0));
  // Row 2 and its lower row 3: scaled blocks, one a RUN that stops early and so keeps
  // positions of the plane's RUN work block from the RUN blocks above.
  plane.Scaled(Runs({16, 16, 8, 10}, 0xA0));
  plane.Draw(Gradient(1));
  plane.Scaled(Gradient(41));
  plane.Draw(FillContent{0x99});
  plane.Type(1);
  plane.Draw(Checkers(7, 8));
  plane.Type(1);
  plane.Draw(Dct(100, 9, {{5, -4}}));
}

TEST(VideoDecoder, KeyFrameBlocksRebuildWhatTheWriterMeant) {
  struct Case {
    const char* what;
    PlaneTrees trees;
    PlaneWriterOptions options;
  };
  PlaneWriterOptions each;
  each.single_value_batches = false;
  each.type_repeats = false;
  const Case cases[] = {
      {"plain trees", {}, {}},
      {"shuffled trees", ShuffledTrees(1), {}},
      {"other trees, every value sent", ShuffledTrees(2), each},
  };
  for (const Case& c : cases) {
    PlaneWriter luma(48, 32, c.trees, c.options);
    DrawEveryKind(luma);
    ASSERT_EQ(luma.y(), 32u);
    const std::vector<uint8_t> video = LumaFrame(luma);
    TestPictures pictures(48, 32, 1);
    EXPECT_EQ(pictures.Decode(video, kDecodeSkipChroma), 100) << c.what;
    EXPECT_EQ(pictures.Plane(0, kLumaPlane), luma.picture()) << c.what;
  }
}

TEST(VideoDecoder, DcOnlyIntraBlocksDoNotClamp) {
  PlaneWriter luma(16, 8);
  luma.Draw(Dct(1024, 0));
  luma.Draw(Dct(2047, 0));
  TestPictures pictures(16, 8, 1);
  pictures.Decode(LumaFrame(luma), kDecodeSkipChroma);
  EXPECT_EQ(pictures.Plane(0, kLumaPlane)[0], 128);
  EXPECT_EQ(pictures.Plane(0, kLumaPlane)[8], 0);  // 256 stored as 0
  EXPECT_EQ(pictures.Plane(0, kLumaPlane), luma.picture());
}

TEST(VideoDecoder, ScaledBlocksCoverTwoByTwoBlocks) {
  // 40 x 24: five blocks per row, the last column has only 8 columns left and the
  // third row has fewer than 16 rows below it.
  PlaneWriter luma(40, 24);
  luma.Scaled(FillContent{0x33});
  luma.Scaled(Gradient(1));
  luma.Type(1);  // right edge: nothing read, advances 8
  luma.Type(1);  // lower row of the pair: drawn from above
  luma.Type(1);
  luma.Draw(FillContent{0x77});
  luma.Scaled(Checkers(5, 6));  // last row: the sub-type is read, nothing drawn, advances 8
  luma.Scaled(Runs({16, 16, 16, 16}, 9));
  luma.Draw(Dct(512, 2));
  luma.Scaled(Dct(300, 1, {{2, 5}}));
  luma.Draw(FillContent{0x12});
  ASSERT_EQ(luma.y(), 24u);
  const std::vector<uint8_t> video = LumaFrame(luma);
  TestPictures pictures(40, 24, 1);
  std::vector<uint8_t> cells(3 * 2, 0);
  pictures.Decode(video, kDecodeSkipChroma, 0, {cells.data(), 3});
  EXPECT_EQ(pictures.Plane(0, kLumaPlane), luma.picture());
  EXPECT_EQ(pictures.Plane(0, kLumaPlane)[15 * 40 + 31], 1 + 2 * (7 * 8 + 7));
  // Scaled blocks that advance by 8 mark nothing: in row 2 only the INTRA and FILL
  // blocks mark their cells.
  EXPECT_EQ(cells, (std::vector<uint8_t>{1, 1, 1, 0, 1, 1}));
}

TEST(VideoDecoder, ScaledSubTypesThatDrawNothingStillMark) {
  PlaneWriter luma(32, 16);
  luma.ScaledSubType(0);
  luma.ScaledSubType(7);
  luma.Type(1);
  luma.Type(1);
  std::vector<uint8_t> cells(2, 0);
  TestPictures pictures(32, 16, 1);
  EXPECT_EQ(pictures.Decode(LumaFrame(luma), kDecodeSkipChroma, 0, {cells.data(), 2}), 100);
  EXPECT_EQ(cells, (std::vector<uint8_t>{1, 1}));
  EXPECT_EQ(pictures.Plane(0, kLumaPlane), std::vector<uint8_t>(32 * 16, 0));
}

TEST(VideoDecoder, TypesTenToFifteenDrawAndMarkNothing) {
  // Types 12-15 only come in one-value batches: one row of each.
  PlaneWriter luma(32, 48);
  for (uint8_t type : {12, 13, 14, 15}) {
    for (int i = 0; i < 4; ++i) luma.Type(type);
  }
  luma.Type(10);
  luma.Type(11);
  luma.Draw(FillContent{9});
  luma.Type(11);
  for (int i = 0; i < 4; ++i) luma.Type(10);
  std::vector<uint8_t> cells(2 * 3, 0);
  TestPictures pictures(32, 48, 1);
  pictures.Decode(LumaFrame(luma), kDecodeSkipChroma, 0, {cells.data(), 2});
  EXPECT_EQ(pictures.Plane(0, kLumaPlane), luma.picture());
  EXPECT_EQ(cells, (std::vector<uint8_t>{0, 0, 0, 0, 0, 1}));
}

std::vector<uint8_t> NumberedPlane(uint32_t width, uint32_t height) {
  std::vector<uint8_t> plane(size_t(width) * height);
  for (size_t i = 0; i < plane.size(); ++i) plane[i] = uint8_t(i * 7 + i / width);
  return plane;
}

TEST(VideoDecoder, InterFrameReadsThePreviousPicture) {
  const std::vector<uint8_t> previous = NumberedPlane(32, 24);
  PlaneWriter luma(32, 24, {}, {}, previous);
  for (int i = 0; i < 4; ++i) luma.Skip();
  luma.Motion(-1, 0);  // column 0 of row 8: the last column of the row above
  luma.Motion(15, -8);
  luma.Motion(-15, 9);  // source starts past the last place: nothing drawn
  luma.Inter(3, 2, Dct(-40, 4, {{1, 3}, {20, -2}}));
  ResidueContent residue;
  residue.values[0] = 5;
  residue.values[9] = -100;
  residue.values[63] = 127;
  residue.budget = 11;  // 12 changes: the last one ends the block's stream
  luma.Residue(-2, -3, residue);
  luma.Residue(0, 0, ResidueContent{});
  luma.Inter(-8, 0, Dct(1, 0));
  luma.Skip();
  ASSERT_EQ(luma.y(), 24u);

  TestPictures pictures(32, 24, 2);
  pictures.MutablePlane(0, kLumaPlane) = previous;
  std::vector<uint8_t>& destination = pictures.MutablePlane(1, kLumaPlane);
  destination.assign(destination.size(), 0);
  pictures.set.current_picture = 0;
  const int changed = pictures.Decode(LumaFrame(luma), kDecodeSkipChroma);
  EXPECT_EQ(pictures.set.current_picture, 1u);
  EXPECT_EQ(pictures.Plane(1, kLumaPlane), luma.picture());
  EXPECT_EQ(pictures.Plane(1, kLumaPlane)[8 * 32], previous[7 * 32 + 31]);
  EXPECT_EQ(changed, (12 - 5) * 100 / 12);
}

// Rows alike share one batch: two rows of one same vector, then rows where only one
// of the two offsets keeps a single value (the offsets are read in step, so those
// rows start batches of their own), colours of one value over several rows, and a
// tall plane of SKIP rows whose types outgrow one batch.
TEST(VideoDecoder, JoinedBatchesRebuildWhatTheWriterMeant) {
  struct Case {
    uint32_t height;
    void (*write)(PlaneWriter&);
  };
  const Case cases[] = {
      {40,
       [](PlaneWriter& luma) {
         for (int i = 0; i < 8; ++i) luma.Motion(1, 0);
         for (int dy : {0, -1, 2, 0}) luma.Motion(1, dy);
         luma.Motion(2, 1), luma.Motion(-3, 1), luma.Motion(0, 1), luma.Skip();
         luma.Motion(-2, 3), luma.Motion(5, -1), luma.Draw(FillContent{9});
         luma.Draw(FillContent{9});
       }},
      {40,
       [](PlaneWriter& luma) {
         for (int i = 0; i < 12; ++i) luma.Draw(FillContent{0x30});
         luma.Draw(FillContent{0x31}), luma.Skip(), luma.Draw(FillContent{0x30}), luma.Skip();
         for (int i = 0; i < 4; ++i) luma.Inter(0, -1, Dct(i * 5 - 7, 0));
       }},
      {1280,
       [](PlaneWriter& luma) {
         for (int i = 0; i < 4 * 160; ++i) i % 300 == 299 ? luma.Motion(0, 0) : luma.Skip();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    const std::vector<uint8_t> previous = NumberedPlane(32, c.height);
    PlaneWriterOptions separate;
    separate.joined_batches = false;
    PlaneWriter joined_luma(32, c.height, {}, {}, previous);
    PlaneWriter separate_luma(32, c.height, {}, separate, previous);
    c.write(joined_luma);
    c.write(separate_luma);
    ASSERT_EQ(joined_luma.y(), c.height);
    const std::vector<uint8_t> joined = LumaFrame(joined_luma);
    EXPECT_LT(joined.size(), LumaFrame(separate_luma).size());

    TestPictures pictures(32, c.height, 2);
    pictures.MutablePlane(0, kLumaPlane) = previous;
    pictures.set.current_picture = 0;
    pictures.Decode(joined, kDecodeSkipChroma);
    EXPECT_EQ(pictures.Plane(1, kLumaPlane), joined_luma.picture());
    EXPECT_EQ(joined_luma.picture(), separate_luma.picture());
  }
}

TEST(VideoDecoder, OnePictureDecodesInPlace) {
  const std::vector<uint8_t> previous = NumberedPlane(24, 16);
  PlaneWriterOptions in_place;
  in_place.in_place = true;
  PlaneWriter luma(24, 16, {}, in_place, previous);
  luma.Draw(FillContent{1});
  luma.Skip();
  luma.Motion(-4, 0);  // overlaps the block it writes: read whole before writing
  luma.Motion(0, -8);
  luma.Skip();
  luma.Motion(-9, -3);
  TestPictures pictures(24, 16, 1);
  pictures.MutablePlane(0, kLumaPlane) = previous;
  const int changed = pictures.Decode(LumaFrame(luma), kDecodeSkipChroma);
  EXPECT_EQ(pictures.set.current_picture, 0u);
  EXPECT_EQ(pictures.Plane(0, kLumaPlane), luma.picture());
  EXPECT_EQ(changed, (6 - 2) * 100 / 6);
}

TEST(VideoDecoder, ChangedShareAndMap) {
  PlaneWriter luma(32, 32);
  for (int i = 0; i < 16; ++i) luma.Skip();
  const std::vector<uint8_t> skips = LumaFrame(luma);
  TestPictures pictures(32, 32, 2);
  EXPECT_EQ(pictures.Decode(skips, kDecodeSkipChroma), 0);
  // A map cell already set makes a SKIP block count as changed.
  std::vector<uint8_t> cells = {0, 1, 0, 0};
  EXPECT_EQ(pictures.Decode(skips, kDecodeSkipChroma, 0, {cells.data(), 2}), 25);
  EXPECT_EQ(cells, (std::vector<uint8_t>{0, 1, 0, 0}));
  // No plane decoded: 0.
  EXPECT_EQ(pictures.Decode(skips, kDecodeSkipChroma | kDecodeSkipLuma), 0);
}

// A 24 x 24 movie frame with all three planes, chroma 16 x 16.
struct ColourFrame {
  PlaneWriter luma{24, 24};
  PlaneWriter first{16, 16};
  PlaneWriter second{16, 16};

  explicit ColourFrame(PlaneWriterOptions options = {})
      : luma(24, 24, {}, options), first(16, 16, {}, options), second(16, 16, {}, options) {
    for (int i = 0; i < 9; ++i) luma.Draw(Gradient(uint8_t(i * 20 + 1)));
    first.Scaled(Checkers(0x81, 0x7F));
    first.Type(1);
    second.Draw(FillContent{0x85});
    second.Draw(Gradient(131));
    second.Draw(Runs({16, 16, 16, 16}, 0x70));
    second.Draw(Dct(1000, 0));
  }

  std::vector<uint8_t> Video(bool older) {
    VideoFrameParts parts;
    parts.older_layout = older;
    parts.luma = luma.Finish();
    parts.first_chroma = first.Finish();
    parts.second_chroma = second.Finish();
    return AssembleVideoFrame(parts);
  }
};

TEST(VideoDecoder, ColourFrameCurrentAndOlderLayouts) {
  for (bool older : {false, true}) {
    PlaneWriterOptions options;
    options.older_colours = older;
    ColourFrame frame(options);
    const std::vector<uint8_t> video = frame.Video(older);
    TestPictures pictures(24, 24, 1);
    pictures.Decode(video, older ? kDecodeOlderBitstream : 0);
    EXPECT_EQ(pictures.Plane(0, kLumaPlane), frame.luma.picture()) << older;
    EXPECT_EQ(pictures.Plane(0, kFirstChromaPlane), frame.first.picture()) << older;
    EXPECT_EQ(pictures.Plane(0, kSecondChromaPlane), frame.second.picture()) << older;
  }
}

TEST(VideoDecoder, SkippingLumaStillFindsChromaThroughTheLengthWord) {
  ColourFrame frame;
  TestPictures pictures(24, 24, 1);
  pictures.Decode(frame.Video(false), kDecodeSkipLuma);
  EXPECT_EQ(pictures.Plane(0, kLumaPlane), std::vector<uint8_t>(24 * 24, 0));
  EXPECT_EQ(pictures.Plane(0, kFirstChromaPlane), frame.first.picture());
  EXPECT_EQ(pictures.Plane(0, kSecondChromaPlane), frame.second.picture());
}

TEST(VideoDecoder, OlderLayoutWithoutLumaCannotLocateChroma) {
  PlaneWriterOptions options;
  options.older_colours = true;
  ColourFrame frame(options);
  TestPictures pictures(24, 24, 1);
  EXPECT_EQ(pictures.Decode(frame.Video(true), kDecodeOlderBitstream | kDecodeSkipLuma), 0);
  for (int plane : {kLumaPlane, kFirstChromaPlane, kSecondChromaPlane}) {
    EXPECT_EQ(pictures.Plane(0, plane), std::vector<uint8_t>(pictures.Plane(0, plane).size(), 0));
  }
}

TEST(VideoDecoder, AlphaPartLeadsTheVideoData) {
  PlaneWriter alpha(16, 8);
  alpha.Draw(FillContent{0xFF});
  alpha.Draw(Gradient(3));
  PlaneWriter luma(16, 8);
  luma.Draw(Checkers(1, 2));
  luma.Draw(FillContent{0x10});
  VideoFrameParts parts;
  parts.has_alpha = true;
  parts.alpha = alpha.Finish();
  parts.luma = luma.Finish();
  const std::vector<uint8_t> video = AssembleVideoFrame(parts);
  {
    TestPictures pictures(16, 8, 1, true);
    pictures.Decode(video, kDecodeSkipChroma | kDecodeAlpha, kVideoHasAlphaPart);
    EXPECT_EQ(pictures.Plane(0, kAlphaPlane), alpha.picture());
    EXPECT_EQ(pictures.Plane(0, kLumaPlane), luma.picture());
  }
  {
    // Without the decode flag the alpha part is stepped over.
    TestPictures pictures(16, 8, 1, true);
    pictures.Decode(video, kDecodeSkipChroma, kVideoHasAlphaPart);
    EXPECT_EQ(pictures.Plane(0, kAlphaPlane), std::vector<uint8_t>(16 * 8, 0));
    EXPECT_EQ(pictures.Plane(0, kLumaPlane), luma.picture());
  }
}

TEST(VideoDecoder, KeepCurrentPictureFlagLeavesTheIndex) {
  PlaneWriter luma(8, 8);
  luma.Draw(FillContent{0x55});
  TestPictures pictures(8, 8, 2);
  pictures.set.current_picture = 1;
  pictures.Decode(LumaFrame(luma), kDecodeSkipChroma | kDecodeKeepCurrentPicture);
  EXPECT_EQ(pictures.set.current_picture, 1u);
  EXPECT_EQ(pictures.Plane(0, kLumaPlane)[0], 0x55);  // written to the other picture
}

// DCT blocks whose coefficients reach the ends of what the writer codes, so that the inverse DCT's
// products and sums wrap.
DctContent ExtremeDct(std::mt19937& random, bool intra) {
  DctContent dct;
  const int16_t dc_end = intra ? 2047 : 1023;
  dct.dc = int16_t(random() % 2 ? dc_end : intra ? 0 : -dc_end);
  dct.quantiser = 15 - random() % 3;
  for (int i = 0; i < 12; ++i) {
    const int16_t ends[] = {32767, -32767, 16384, int16_t(int(random() % 65535) - 32767)};
    dct.coefficients[1 + random() % 63] = ends[random() % 4];
  }
  return dct;
}

// A key frame and an inter frame of every block kind, extreme DCT blocks among them,
// decoded at every level the processor has: each rebuilds the writer's pictures.
TEST(VideoDecoder, EveryCpuLevelRebuildsWhatTheWriterMeant) {
  constexpr uint32_t kWidth = 64, kHeight = 48;
  std::mt19937 random(5);
  PlaneWriter key(kWidth, kHeight);
  while (key.y() < kHeight) {
    if (key.y() % 16 == 0 && key.x() % 32 == 16) {
      key.Scaled(random() % 2 ? BlockContent{Gradient(3)} : BlockContent{ExtremeDct(random, true)});
    } else if (random() % 3 == 0) {
      key.Draw(ExtremeDct(random, true));
    } else {
      key.Draw(Dct(int16_t(random() % 2048), random() % 16, {{int(1 + random() % 63), -30}}));
    }
  }
  const std::vector<uint8_t> key_video = LumaFrame(key);
  PlaneWriter inter(kWidth, kHeight, {}, {}, key.picture());
  while (inter.y() < kHeight) {
    const int dx = int(random() % 9) - 4, dy = int(random() % 9) - 4;
    ResidueContent residue;
    for (int i = 0; i < 8; ++i) residue.values[random() % 64] = int8_t(int(random() % 255) - 127);
    switch (random() % 4) {
      case 0:
        inter.Inter(dx, dy, ExtremeDct(random, false));
        break;
      case 1:
        inter.Residue(dx, dy, residue);
        break;
      case 2:
        inter.Motion(dx, dy);
        break;
      default:
        inter.Skip();
    }
  }
  const std::vector<uint8_t> inter_video = LumaFrame(inter);
  for (CpuLevel level : kCpuLevels) {
    if (level > DetectedCpuLevel()) continue;
    SCOPED_TRACE(CpuLevelName(level));
    ASSERT_TRUE(SetCpuLevel(level));
    TestPictures pictures(kWidth, kHeight, 2);
    pictures.Decode(key_video, kDecodeSkipChroma);
    EXPECT_EQ(pictures.Plane(pictures.set.current_picture, kLumaPlane), key.picture());
    pictures.Decode(inter_video, kDecodeSkipChroma);
    EXPECT_EQ(pictures.Plane(pictures.set.current_picture, kLumaPlane), inter.picture());
  }
  SetCpuLevel(DetectedCpuLevel());
}

TEST(VideoDecoder, EveryCutOfAFrameStaysInsideItsBuffers) {
  ColourFrame frame;
  const std::vector<uint8_t> video = frame.Video(false);
  for (size_t size = 0; size < video.size(); ++size) {
    // An exact-size copy: any read past it is caught by the address sanitizer.
    std::vector<uint8_t> cut(video.begin(), video.begin() + size);
    TestPictures pictures(24, 24, 2);
    const int changed = pictures.Decode(cut);
    EXPECT_GE(changed, 0);
    EXPECT_LE(changed, 100);
  }
}

TEST(BundleSizes, MatchTheWorkingBufferLayout) {
  const BundleSizes sizes = ComputeBundleSizes(1024);
  EXPECT_EQ(sizes.total(), 22088u);
  EXPECT_EQ(sizes.size[kPatterns], 1544u);
  EXPECT_EQ(ComputeBundleSizes(1020).total(), sizes.total());  // rounded up to 16
}

}  // namespace
}  // namespace vx
