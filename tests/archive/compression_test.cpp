/*
 * Tests the project-keyed compression: the scrambling key derived from a project text, its
 * application by stored offset, and the inflating streams made for formats 1 and 10.
 * InflateStreamTest registers the test project format before each test and feeds the decompressor
 * through ChoppyStream, which cuts the source's reads into pieces of a chosen size, so results
 * must not depend on how the source delivers its bytes. The tests cover reading, seeking in both
 * directions, refused operations, zlib's own errors, a mismatched key and bytes after the end of
 * the zlib data.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <deque>
#include <string>

#include "archive/compression_formats.h"
#include "archive/errors.h"
#include "archive/inflate_stream.h"
#include "archive/memory_stream.h"
#include "archive/scrambling_key.h"
#include "tests/archive/fixtures.h"

namespace infs {
namespace {

using testing::ChoppyStream;
using testing::CompressBytes;
using testing::PatternBytes;

TEST(ScramblingKey, FollowsTheDerivationSteps) {
  // An empty text derives an empty key, which a later test uses to get plain zlib.
  EXPECT_TRUE(DeriveScramblingKey("").empty());
  // Worked by hand for "A": s = 9 + 1 * 65 = 74.
  const ScramblingKey key = DeriveScramblingKey("A");
  ASSERT_EQ(key.size(), 256u);
  EXPECT_EQ(key[0], 74);
  EXPECT_EQ(key[1], 227);
}

TEST(ScramblingKey, DependsOnTheWholeTextAndCyclesThroughIt) {
  const ScramblingKey base = DeriveScramblingKey("{ABCD}");
  const ScramblingKey last_changed = DeriveScramblingKey("{ABCE}");
  int differing = 0;
  for (int j = 0; j < 256; ++j) differing += base[j] != last_changed[j];
  EXPECT_GT(differing, 128);  // through s, one byte moves nearly every key byte
  // Same s, same letters in another order: only positions that see other letters differ.
  const ScramblingKey swapped = DeriveScramblingKey("AB");
  const ScramblingKey other = DeriveScramblingKey("BA");
  // The two texts give the same s, so the keys can differ only through the order in which the
  // letters are cycled.
  EXPECT_NE(swapped, other);
}

TEST(ScramblingKey, AppliesByStoredOffset) {
  const ScramblingKey key = DeriveScramblingKey("x");
  std::vector<uint8_t> whole(1000, 0), pieces(1000, 0);
  // The buffer is scrambled whole, then as 333 and 667 bytes with the second's starting offset;
  // the results agree only if the key index follows the stored offset and not the position within
  // one call.
  ApplyScramblingKey(whole, key, 0);
  ApplyScramblingKey(std::span(pieces).first(333), key, 0);
  ApplyScramblingKey(std::span(pieces).subspan(333), key, 333);
  EXPECT_EQ(whole, pieces);
  // Over a zero buffer each byte becomes the key byte at its offset modulo 256: offset 300 takes
  // key byte 44.
  EXPECT_EQ(whole[300], key[300 % 256]);
}

class InflateStreamTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::UseTestProjectFormat(); }

  // Opens a decompressor of format `id` over `stored`, whose reads come in `piece`-byte pieces.
  StreamPtr Open(std::vector<uint8_t> stored, uint8_t id, std::size_t piece = 1 << 20) {
    // stored_ is a deque so that earlier buffers stay in place as more are added; each view refers
    // into its buffer, and views_ owns the views because the choppy stream only refers to them.
    stored_.push_back(std::move(stored));
    auto view = std::make_unique<TMemoryViewStream>(stored_.back());
    auto choppy = std::make_unique<ChoppyStream>(*view, piece);
    // The raw pointer lets a test count the source's reads after ownership has passed to the
    // decompressor.
    choppy_ = choppy.get();
    views_.push_back(std::move(view));
    return CreateDecompressor(RequireCompressionFormat(id), std::move(choppy), 0);
  }

  std::vector<uint8_t> Read(TStream& stream, std::size_t count) {
    std::vector<uint8_t> bytes(count);
    // The vector shrinks to what Read returned, so a short read shows as a shorter result.
    bytes.resize(stream.Read(bytes.data(), count));
    return bytes;
  }

  std::deque<std::vector<uint8_t>> stored_;
  std::vector<std::unique_ptr<TStream>> views_;
  ChoppyStream* choppy_ = nullptr;
};

TEST_F(InflateStreamTest, ProjectFormatDescramblesHoweverTheSourceSplitsItsReads) {
  // Several 65,536-byte refills, with reads that are never a multiple of 256.
  const std::vector<uint8_t> plain = PatternBytes(300000, 7);
  const std::vector<uint8_t> stored = CompressBytes(plain, kProjectFormat);
  // The project format's stored bytes must differ from plain zlib, or passing would not show any
  // descrambling.
  ASSERT_NE(stored, CompressBytes(plain, kZLibFormat));
  for (std::size_t piece : {std::size_t{1} << 20, std::size_t{1000}, std::size_t{65535}}) {
    StreamPtr stream = Open(stored, kProjectFormat, piece);
    // Asking for 10 bytes beyond the plain size checks that the stream stops exactly at its end.
    EXPECT_EQ(Read(*stream, plain.size() + 10), plain) << piece;
  }
}

TEST_F(InflateStreamTest, EmptyProjectIdentifierMeansPlainZLib) {
  const std::vector<uint8_t> plain = PatternBytes(5000, 1);
  // Id 200 takes format 1's decompressor factory with the key of an empty text; a positive index
  // shows the registration was accepted.
  const int index = RegisterCompressionFormat("Plain", 200, nullptr, DeriveScramblingKey(""),
                                              FindCompressionFormat(1)->create_decompressor);
  EXPECT_GT(index, 0);
  StreamPtr stream = Open(CompressBytes(plain, kZLibFormat), 200);
  EXPECT_EQ(Read(*stream, plain.size()), plain);
}

TEST_F(InflateStreamTest, FirstRegistrationOfAnIdStaysInForce) {
  const ScramblingKey first = FindCompressionFormat(kProjectFormat)->key;
  // Registering format 10 again with another project text leaves the key installed in SetUp.
  RegisterProjectFormat("{another project}");
  EXPECT_EQ(FindCompressionFormat(kProjectFormat)->key, first);
  EXPECT_EQ(FindCompressionFormat(kProjectFormat)->name, "Compressor10");
  EXPECT_EQ(FindCompressionFormat(kZLibFormat)->name, "Compressor1");
  // An id that was never registered gives null.
  EXPECT_EQ(FindCompressionFormat(77), nullptr);
}

TEST_F(InflateStreamTest, SeeksForwardBackwardAndToTheEnds) {
  const std::vector<uint8_t> plain = PatternBytes(200000, 3);
  StreamPtr stream = Open(CompressBytes(plain, kProjectFormat), kProjectFormat);
  Read(*stream, 100000);
  EXPECT_EQ(stream->Seek(0, SeekOrigin::kBegin), 0);  // half way, back to the start
  EXPECT_EQ(Read(*stream, 10), std::vector<uint8_t>(plain.begin(), plain.begin() + 10));

  // A current-relative 5,000 from position 10 lands on 5,010.
  EXPECT_EQ(stream->Seek(5000, SeekOrigin::kCurrent), 5010);
  EXPECT_EQ(Read(*stream, 1)[0], plain[5010]);
  EXPECT_EQ(stream->Seek(5010, SeekOrigin::kBegin), 5010);  // one byte back: re-inflates
  EXPECT_EQ(Read(*stream, 1)[0], plain[5010]);
  EXPECT_EQ(stream->Seek(150000, SeekOrigin::kBegin), 150000);
  EXPECT_EQ(Read(*stream, 1)[0], plain[150000]);

  EXPECT_EQ(stream->Size(), 200000);  // inflates to the end and back
  // The one-byte read left the position at 150,001, and Size did not move it.
  EXPECT_EQ(stream->Position(), 150001);
  EXPECT_EQ(stream->Seek(0, SeekOrigin::kEnd), 200000);
  // At the end a read returns nothing instead of raising.
  EXPECT_TRUE(Read(*stream, 1).empty());
}

TEST_F(InflateStreamTest, SeekToTheCurrentPositionCostsNothing) {
  const std::vector<uint8_t> plain = PatternBytes(200000, 4);
  StreamPtr stream = Open(CompressBytes(plain, kZLibFormat), kZLibFormat, 4096);
  Read(*stream, 70000);
  // The source's read count is taken after 70,000 bytes; a seek to the same place, absolute or
  // relative zero, must not read the source again.
  const int reads = choppy_->reads();
  EXPECT_EQ(stream->Seek(70000, SeekOrigin::kBegin), 70000);
  EXPECT_EQ(stream->Seek(0, SeekOrigin::kCurrent), 70000);
  EXPECT_EQ(choppy_->reads(), reads);
}

TEST_F(InflateStreamTest, RefusesWhatItCannotDo) {
  const std::vector<uint8_t> plain = PatternBytes(1000, 5);
  StreamPtr stream = Open(CompressBytes(plain, kZLibFormat), kZLibFormat);
  Read(*stream, 500);
  // Every negative offset is refused whatever its origin, even -1 from the end, which would name
  // byte 999 inside the data.
  for (auto [offset, origin] :
       {std::pair{int64_t{-1}, SeekOrigin::kBegin}, std::pair{int64_t{-1}, SeekOrigin::kCurrent},
        std::pair{int64_t{-1}, SeekOrigin::kEnd}}) {
    try {
      stream->Seek(offset, origin);
      FAIL();
    } catch (const EZDecompressionError& error) {
      EXPECT_STREQ(error.what(), "Invalid ZStream operation!");
    }
  }
  EXPECT_EQ(stream->Position(), 500);  // a refused seek leaves the inflater where it was
  EXPECT_THROW(stream->Write("x", 1), EZDecompressionError);
  // Seeking past the end raises a read error, not the decompression error.
  EXPECT_THROW(stream->Seek(2000, SeekOrigin::kBegin), EReadError);  // beyond the end
}

TEST_F(InflateStreamTest, CorruptDataRaisesZLibsOwnMessageAndCode) {
  std::vector<uint8_t> stored = CompressBytes(PatternBytes(5000, 6), kZLibFormat);
  // A zero first byte fails zlib's header check, so the error carries zlib's code and zlib's
  // message text.
  stored[0] = 0x00;  // not a zlib header
  StreamPtr stream = Open(stored, kZLibFormat);
  try {
    Read(*stream, 100);
    FAIL();
  } catch (const EZDecompressionError& error) {
    EXPECT_EQ(error.code(), Z_DATA_ERROR);
    EXPECT_STREQ(error.what(), "incorrect header check");
  }
}

TEST_F(InflateStreamTest, DataReadWithAnotherKeyFails) {
  const std::vector<uint8_t> plain = PatternBytes(5000, 8);
  // Bytes stored in the project format are read as plain zlib here, without descrambling, and
  // inflation fails.
  StreamPtr stream = Open(CompressBytes(plain, kProjectFormat), kZLibFormat);
  EXPECT_THROW(Read(*stream, plain.size()), EZDecompressionError);
}

TEST_F(InflateStreamTest, StopsAtTheEndOfTheZLibStream) {
  const std::vector<uint8_t> plain = PatternBytes(3000, 9);
  std::vector<uint8_t> stored = CompressBytes(plain, kZLibFormat);
  stored.insert(stored.end(), 100, 0xEE);  // trailing bytes are not part of the entry
  StreamPtr stream = Open(stored, kZLibFormat);
  // Asking for 10,000 bytes returns exactly the 3,000 plain ones, and a later read returns none.
  EXPECT_EQ(Read(*stream, 10000), plain);
  EXPECT_TRUE(Read(*stream, 10).empty());
}

TEST(DecompressorFactory, NeedsASource) {
  // A null source is refused with EINFSNilSourceStream.
  EXPECT_THROW(CreateDecompressor(RequireCompressionFormat(kZLibFormat), nullptr, 0),
               EINFSNilSourceStream);
}

}  // namespace
}  // namespace infs
