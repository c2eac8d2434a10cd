// Coefficients, residues, quantiser tables and the inverse DCT against hand-built
// streams and hand-worked values; the writer round trip on random blocks.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "player/codec/coefficients.h"
#include "player/codec/idct.h"
#include "player/codec/quantiser_tables.h"
#include "tests/video/stream_builder.h"
#include "player/encoder/coefficient_writer.h"

namespace vx {
namespace {

// Written right after the stream under test; reading it back as the next 8 bits shows the decoder
// consumed exactly the coded bits.
constexpr uint32_t kMarker = 0x5A;

std::array<int16_t, 64> ReadCoefficients(const std::vector<uint8_t>& bytes) {
  BitReader reader(bytes.data(), bytes.size());
  std::array<int16_t, 64> coefficients;
  // Slot 0 is preset and checked afterwards, because ReadDctCoefficients must leave the DC alone
  // while writing every other slot.
  coefficients[0] = 77;
  ReadDctCoefficients(reader, coefficients.data());
  EXPECT_EQ(reader.Read(8), kMarker);  // nothing more and nothing less was read
  EXPECT_EQ(coefficients[0], 77);
  return coefficients;
}

TEST(Coefficients, OnePassGivesPlusOrMinusOne) {
  // N = 1; entries (4,0) (24,0) (44,0) say no; (1,3) yes, sign -; (2,3) no; (3,3) yes, +.
  const auto coefficients =
      ReadCoefficients(StreamBuilder().Field(1, 4).Code("000 11 0 10").Field(kMarker, 8).Bytes());
  std::array<int16_t, 64> expected{};
  expected[0] = 77;
  // These indices show the scan order: scan 1 lands at array index 1 and scan 3 at index 9.
  expected[1] = -1;  // scan 1
  expected[9] = 1;   // scan 3
  EXPECT_EQ(coefficients, expected);
}

TEST(Coefficients, DeferredPositionsAreReadInTheNextPass) {
  // N = 2. Pass 1: (4,0) yes -> group 4: position 4 now (+3), 5 6 7 deferred; the entry,
  // now (8,1), says no; the others no. Pass 0 starts at the deferred 7, 6, 5.
  const auto coefficients = ReadCoefficients(StreamBuilder()
                                                 .Field(2, 4)
                                                 .Code("1 0 1 0 1 1 1")
                                                 .Code("0 00000")
                                                 .Code("11 0 10")
                                                 .Code("0 00000")
                                                 .Field(kMarker, 8)
                                                 .Bytes());
  std::array<int16_t, 64> expected{};
  expected[0] = 77;
  expected[2] = 3;    // scan 4
  expected[11] = -1;  // scan 7
  expected[3] = 1;    // scan 5
  EXPECT_EQ(coefficients, expected);
}

// With a pass count of 0 only the 4-bit count is read, and the marker follows at once.
TEST(Coefficients, NoPassesLeaveOnlyTheDc) {
  const auto coefficients = ReadCoefficients(StreamBuilder().Field(0, 4).Field(kMarker, 8).Bytes());
  for (int k = 1; k < 64; ++k) EXPECT_EQ(coefficients[k], 0);
}

TEST(Residue, ABudgetOfZeroEndsAfterTheFirstChange) {
  // c = 0; (4,0) (24,0) (44,0) no; (0,2) yes -> group 0: position 0 now, sign -.
  const std::vector<uint8_t> bytes =
      StreamBuilder().Field(0, 3).Code("000 1 0 1").Field(kMarker, 8).Bytes();
  BitReader reader(bytes.data(), bytes.size());
  uint8_t residue[64];
  ReadResidue(reader, 0, residue);
  EXPECT_EQ(reader.Read(8), kMarker);
  // 0xFF is -1 as a signed byte: the single change of magnitude 1 with its minus sign.
  EXPECT_EQ(residue[0], 0xFF);
  for (int k = 1; k < 64; ++k) EXPECT_EQ(residue[k], 0);
}

TEST(Residue, ValuesAreEightBitAndRefineAwayFromTheirStoredSign) {
  // c = 7: position 0 is set to +128, stored as -128; the next pass refines it by 64
  // away from zero as the stored value reads: 0x80 - 64 = 64.
  StreamBuilder stream;
  stream.Field(7, 3).Code("000 1 0 0 111");
  stream.Code("1 000 000");  // pass 64: refine, then the six entries say no
  // These six passes each carry a refine bit of 0 and six entries of no, so the value stays at 64
  // through the rest of the passes.
  for (int pass = 0; pass < 6; ++pass) stream.Code("0 000 000");
  stream.Field(kMarker, 8);
  const std::vector<uint8_t> bytes = stream.Bytes();
  BitReader reader(bytes.data(), bytes.size());
  uint8_t residue[64];
  // A budget of 127 is larger than this block's one change, so the stream ends through its passes
  // and not through the budget.
  ReadResidue(reader, 127, residue);
  EXPECT_EQ(reader.Read(8), kMarker);
  EXPECT_EQ(residue[0], 64);
}

TEST(CoefficientWriter, RandomBlocksRoundTrip) {
  std::mt19937 random(7);
  for (int trial = 0; trial < 300; ++trial) {
    std::array<int16_t, 64> coefficients{};
    std::array<int8_t, 64> residue{};
    const int count = int(random() % 20);
    // Magnitudes are powers of two up to 1 << 14, so some trials reach ±16384; positions may
    // repeat, leaving fewer than count values set.
    const int range = 1 << (random() % 15);
    for (int i = 0; i < count; ++i) {
      // Positions start at 1, keeping the DC slot 0, which matches the preset read_coefficients[0]
      // = 0.
      coefficients[1 + random() % 63] = int16_t(int(random() % (2 * range + 1)) - range);
      // Residue values stay in -127..127, so -128 is never written.
      residue[random() % 64] = int8_t(int(random() % 255) - 127);
    }
    const unsigned changes = ResidueChanges(residue.data());
    // Either exactly one less than the number of changes, so the last change ends the stream (12
    // changes, budget 11), or equal to it; both endings must round-trip.
    const unsigned budget = changes == 0 ? 0 : changes - 1 + random() % 2;
    BitWriter writer;
    WriteDctCoefficients(writer, coefficients.data());
    WriteResidue(writer, budget, residue.data());
    writer.Write(kMarker, 8);
    const std::vector<uint8_t> bytes = writer.Bytes();
    BitReader reader(bytes.data(), bytes.size());
    std::array<int16_t, 64> read_coefficients;
    read_coefficients[0] = 0;
    ReadDctCoefficients(reader, read_coefficients.data());
    std::array<uint8_t, 64> read_residue;
    ReadResidue(reader, budget, read_residue.data());
    ASSERT_EQ(reader.Read(8), kMarker) << trial;
    ASSERT_EQ(read_coefficients, coefficients) << trial;
    // The reader returns bytes, so each is compared through int8_t to the signed values written.
    for (int k = 0; k < 64; ++k) ASSERT_EQ(int8_t(read_residue[k]), residue[k]) << trial;
  }
}

TEST(QuantiserTables, FollowTheScaleRule) {
  // Entry 0 at q = 0 is 65536, i.e. 1 << 16; the others are that times the scale of q, e.g.
  // 2883584 / 65536 = 44 for q = 15, and intra and inter share it.
  const int32_t first[16] = {65536,  87381,  109227, 131072,  174763,  229376,  262144,  327680,
                             393216, 524288, 786432, 1114112, 1441792, 1835008, 2228224, 2883584};
  for (unsigned q = 0; q < 16; ++q) {
    EXPECT_EQ(IntraQuantiser(q)[0], first[q]) << q;
    EXPECT_EQ(InterQuantiser(q)[0], first[q]) << q;
  }
  EXPECT_EQ(IntraQuantiser(1)[1], 121201);  // 90901 x 4/3
  EXPECT_EQ(IntraQuantiser(5)[1], 318154);  // 90901 x 7/2 = 318153.5, rounded up
  EXPECT_EQ(InterQuantiser(2)[63], 17148);  // 10289 x 5/3 = 17148.3
  // The q = 15 scale of 44 applied to a base entry of 124989.
  EXPECT_EQ(IntraQuantiser(15)[8], 124989 * 44);
  // Each entry is 44 times that table's q = 0 value at the same index, rounded; entry 0 is 65536 x
  // 44.
  const int32_t intra_top[8] = {2883584, 3999646, 3767584, 4026499,
                                2883584, 2690421, 2145804, 1093921};
  const int32_t inter_top[8] = {2883584, 4249624, 4003058, 3814578,
                                3244032, 2548820, 1853194, 944750};
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(IntraQuantiser(15)[k], intra_top[k]) << k;
    EXPECT_EQ(InterQuantiser(15)[k], inter_top[k]) << k;
  }
}

// Runs InverseDct on a copy of the coefficients with the given factor table and returns the 64
// samples.
std::array<int32_t, 64> Transform(std::array<int16_t, 64> coefficients, const int32_t* factors) {
  std::array<int32_t, 64> samples;
  InverseDct(coefficients.data(), factors, samples.data());
  return samples;
}

TEST(InverseDct, DcOnlyBlocksAreFlat) {
  // Each sample is dc / 8 rounded to nearest: 2047 / 8 = 255.875 gives 256 and -5 / 8 = -0.625
  // gives -1; nothing clamps to 0..255.
  for (auto [dc, sample] : {std::pair{1024, 128}, {2047, 256}, {-3, 0}, {-5, -1}}) {
    std::array<int16_t, 64> coefficients{};
    coefficients[0] = int16_t(dc);
    const auto samples = Transform(coefficients, IntraQuantiser(0));
    for (int32_t s : samples) ASSERT_EQ(s, sample) << dc;
  }
}

TEST(InverseDct, OneHorizontalCoefficientByHand) {
  // a[1] = (10 x 90901) >> 11 = 443 in every row after the column pass; the row pass
  // gives 443, 375, 251, 88, -88, -251, -375, -443, then (y + 127) >> 8.
  std::array<int16_t, 64> coefficients{};
  coefficients[1] = 10;
  const auto samples = Transform(coefficients, IntraQuantiser(0));
  // Worked: (443 + 127) >> 8 = 2, (88 + 127) >> 8 = 0, (-251 + 127) >> 8 = -124 >> 8 = -1, (-443 +
  // 127) >> 8 = -2.
  const int32_t row[8] = {2, 1, 1, 0, 0, -1, -1, -2};
  for (int k = 0; k < 64; ++k) ASSERT_EQ(samples[k], row[k % 8]) << k;
}

// No expectations: the test only requires both calls to return, with the largest values and the q
// = 15 factors pushing products out of 32-bit range.
TEST(InverseDct, HugeValuesWrapWithoutFaults) {
  std::array<int16_t, 64> coefficients;
  coefficients.fill(32767);
  coefficients[9] = -32768;
  Transform(coefficients, IntraQuantiser(15));
  Transform(coefficients, InterQuantiser(15));
}

}  // namespace
}  // namespace vx
