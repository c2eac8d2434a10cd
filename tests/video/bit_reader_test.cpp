#include "player/codec/bit_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "player/codec/audio_frame_bits.h"

namespace vx {
namespace {

TEST(BitReader, FieldsComeFromTheLeastSignificantEndAcrossWords) {
  const std::vector<uint8_t> data = {0xA5, 0x0F, 0x00, 0x80, 0x01, 0x00, 0x00, 0x00};
  BitReader reader(data.data(), data.size());
  EXPECT_EQ(reader.Read(4), 0x5u);
  EXPECT_EQ(reader.position(), 4u);
  EXPECT_EQ(reader.Read(8), 0xFAu);
  EXPECT_EQ(reader.Read(19), 0u);
  // One bit left in the first word (its top bit), the rest from the second word.
  EXPECT_EQ(reader.Read(3), 0x3u);
  EXPECT_EQ(reader.position(), 8u);
  EXPECT_EQ(reader.buffered_bits(), 30u);
}

TEST(BitReader, WholeWordsAndThirtyTwoBitFields) {
  const std::vector<uint8_t> data = {0x78, 0x56, 0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x89};
  BitReader reader(data.data(), data.size());
  EXPECT_EQ(reader.Read(32), 0x12345678u);
  EXPECT_EQ(reader.Read(4), 0xFu);
  EXPECT_EQ(reader.Read(32), 0x089ABCDEu);
}

TEST(BitReader, BytesAtOrPastTheEndReadAsZeroButThePositionStillMoves) {
  const std::vector<uint8_t> data = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  BitReader reader(data.data(), 5);  // the sixth byte must never be seen
  EXPECT_EQ(reader.Read(32), 0xFFFFFFFFu);
  EXPECT_EQ(reader.Read(16), 0x00FFu);
  EXPECT_EQ(reader.Read(32), 0u);
  EXPECT_EQ(reader.position(), 12u);
}

TEST(BitReader, PeekWordDoesNotLoad) {
  const std::vector<uint8_t> data = {1, 0, 0, 0, 2, 0, 0, 0};
  BitReader reader(data.data(), data.size(), 4);
  EXPECT_EQ(reader.PeekWord(), 2u);
  EXPECT_EQ(reader.position(), 4u);
  EXPECT_EQ(reader.Read(2), 2u);
  EXPECT_EQ(reader.position(), 8u);
}

TEST(BitReader, ReadBitMatchesReadOfOneBit) {
  const std::vector<uint8_t> data = {0xA5, 0x0F, 0x00, 0x80, 0x01, 0x00, 0x00, 0x00, 0x33};
  BitReader by_bits(data.data(), data.size());
  BitReader by_fields(data.data(), data.size());
  for (int i = 0; i < 80; ++i) {
    ASSERT_EQ(by_bits.ReadBit(), by_fields.Read(1)) << i;
    ASSERT_EQ(by_bits.position(), by_fields.position()) << i;
  }
}

TEST(BitReader, PeekSpansTheBufferAndTheNextWordWithoutLoading) {
  const std::vector<uint8_t> data = {0x0F, 0x00, 0x00, 0x80, 0x05, 0x00, 0x00, 0x00};
  BitReader reader(data.data(), data.size());
  EXPECT_EQ(reader.Peek(6), 0x0Fu);  // nothing buffered yet
  EXPECT_EQ(reader.position(), 0u);
  EXPECT_EQ(reader.Read(31), 0x0Fu);
  EXPECT_EQ(reader.Peek(5), 0x0Bu);  // buffered 1, then 1, 0, 1 of the next word
  EXPECT_EQ(reader.position(), 4u);
  EXPECT_EQ(reader.Read(1), 1u);
  EXPECT_EQ(reader.Peek(32), 5u);  // nothing buffered: the next word itself
  EXPECT_EQ(reader.position(), 4u);
}

// Against the stream read one bit at a time, for every start and every size near the
// end of the data: fields, positions, and the end tests that stand in for positions.
TEST(BitReader, FieldsAndEndTestsMatchABitByBitReading) {
  std::vector<uint8_t> data(40);
  uint32_t seed = 99;
  const auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 16; };
  for (uint8_t& byte : data) byte = uint8_t(next());
  for (size_t size = 0; size <= 24; ++size) {
    for (size_t start = 0; start <= 6; ++start) {
      // Exactly `size` bytes, so that the sanitizers catch a load past them.
      const std::vector<uint8_t> exact(data.begin(), data.begin() + ptrdiff_t(size));
      BitReader reader(exact.data(), size, start);
      size_t bit = start * 8;
      while (bit < start * 8 + 300) {
        const unsigned n = 1 + next() % 32;
        uint32_t expected = 0;
        for (unsigned i = 0; i < n; ++i, ++bit) {
          const uint32_t value = bit / 8 < size ? (data[bit / 8] >> (bit % 8)) & 1 : 0;
          expected |= value << i;
        }
        ASSERT_EQ(reader.Read(n), expected) << size << " " << start << " " << bit;
        const size_t position = start + (bit - start * 8 + 31) / 32 * 4;
        ASSERT_EQ(reader.position(), position) << size << " " << start << " " << bit;
        for (size_t offset = 0; offset < position + 9; ++offset) {
          ASSERT_EQ(reader.Passed(reader.LastBitBelow(offset)), position >= offset)
              << size << " " << start << " " << bit << " " << offset;
        }
      }
    }
  }
}

// The audio frame's rule: a field that needs a word starting at or past the end is not
// read (nothing consumed); the others read as the bare reader reads them.
TEST(AudioFrameBits, AFieldFailsExactlyWhenItNeedsAWordAtOrPastTheEnd) {
  std::vector<uint8_t> data(32);
  uint32_t seed = 7;
  const auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 16; };
  for (uint8_t& byte : data) byte = uint8_t(next());
  for (size_t end = 0; end <= 20; ++end) {
    for (size_t start = 0; start <= 9; ++start) {
      AudioFrameBits bits(data.data(), end, start);
      BitReader bare(data.data(), end, start);
      size_t consumed = 0;
      for (int i = 0; i < 40; ++i) {
        const unsigned n = 1 + next() % 32;
        const size_t last_word = start + (consumed + n - 1) / 32 * 4;
        uint32_t field = 0xDEAD;
        const bool read = bits.Read(n, field);
        ASSERT_EQ(read, last_word < end) << end << " " << start << " " << consumed << " " << n;
        if (!read) continue;
        ASSERT_EQ(field, bare.Read(n)) << end << " " << start << " " << consumed << " " << n;
        consumed += n;
      }
    }
  }
}

}  // namespace
}  // namespace vx
