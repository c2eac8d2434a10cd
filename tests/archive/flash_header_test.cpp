/*
 * Tests the movie header reader on movies built bit by bit. MovieBody writes a 5-bit field width,
 * four rectangle fields of that width (highest bit first), pads to a byte, then adds the rate and
 * frame count bytes and one tag. Movie puts the three-letter signature, the version and a fixed
 * length in front. Read wraps a movie in a memory view stream and calls ReadMovieHeader. The cases
 * cover plain, negative, empty, short, unknown and compressed movies.
 */
#include "saver/flash_header.h"

#include <gtest/gtest.h>

#include <vector>

#include "archive/compression_formats.h"
#include "archive/errors.h"
#include "archive/memory_stream.h"
#include "tests/archive/fixtures.h"
#include "tests/stub/msb_bit_writer.h"

namespace stub {
namespace {

using testing::MsbBitWriter;

// For nbits 15 the rectangle takes 5 + 60 = 65 bits and pads to 9 bytes. Four rate and count bytes
// and the 2-byte tag follow, 15 bytes in all.
std::vector<uint8_t> MovieBody(int nbits, const int (&rect)[4], uint8_t rate, uint16_t frames) {
  MsbBitWriter body;
  body.Put(nbits, 5);
  for (int v : rect) body.Put(v, nbits);
  body.Align();
  // The rate's fraction byte (always 0 here) comes before its integer byte. The frame count is low
  // byte first, so 300 is written as 0x2C, 0x01.
  for (int v : {0, int{rate}, frames & 0xFF, frames >> 8}) body.Put(v, 8);
  body.Put(0x3F03, 16);  // the first tag, as a real movie would go on
  return body.bytes();
}

std::vector<uint8_t> Movie(const char* signature, uint8_t version,
                           const std::vector<uint8_t>& body) {
  // The prefix is 8 bytes: signature, version, then a 4-byte length whose bytes 6 and 7 stay 0.
  std::vector<uint8_t> movie(8 + body.size());
  std::copy(signature, signature + 3, movie.begin());
  movie[3] = version;
  movie[4] = 0x34;  // length 0x1234
  movie[5] = 0x12;
  std::copy(body.begin(), body.end(), movie.begin() + 8);
  return movie;
}

bool Read(const std::vector<uint8_t>& movie, FlashMovieHeader& header) {
  infs::TMemoryViewStream stream(movie);
  return ReadMovieHeader(stream, header);
}

TEST(ReadBits, TakesTheHighestBitFirst) {
  const std::vector<uint8_t> bytes = {0b10110000, 0b01111111};
  EXPECT_EQ(ReadBits(bytes, 0, 3), 0b101u);
  // Bits 3 through 9 cross the byte boundary: 10000 from the first byte and 01 from the second.
  EXPECT_EQ(ReadBits(bytes, 3, 7), 0b1000001u);
  // A count of zero reads nothing and yields 0.
  EXPECT_EQ(ReadBits(bytes, 5, 0), 0u);
  EXPECT_EQ(ReadBits(bytes, 12, 8), 0b11110000u);  // bits beyond the bytes read as 0
}

TEST(ReadMovieHeader, ReadsAPlainMovie) {
  FlashMovieHeader header;
  ASSERT_TRUE(Read(Movie("FWS", 8, MovieBody(15, {0, 11000, 0, 8000}, 24, 300)), header));
  EXPECT_EQ(std::string(header.Signature, 3), "FWS");
  EXPECT_EQ(header.Version, 8);
  EXPECT_EQ(header.FileLength, 0x1234u);
  EXPECT_EQ(header.Xmin, 0);
  EXPECT_EQ(header.Xmax, 11000);
  EXPECT_EQ(header.Ymin, 0);
  EXPECT_EQ(header.Ymax, 8000);
  EXPECT_EQ(header.FrameRateInt, 24);
  EXPECT_EQ(header.FrameRateFrac, 0);
  EXPECT_EQ(header.FrameCount, 300u);
}

TEST(ReadMovieHeader, NegativeAndEmptyRectangles) {
  FlashMovieHeader header;
  std::vector<uint8_t> negative = Movie("FWS", 6, MovieBody(12, {-100, 200, -1, 0}, 12, 5));
  // The body is 13 bytes, 21 with the prefix. Zero padding to 30 lifts it past the 23-byte minimum
  // that the short-movie test shows.
  negative.resize(30, 0);
  ASSERT_TRUE(Read(negative, header));
  EXPECT_EQ(header.Xmin, -100);
  EXPECT_EQ(header.Ymin, -1);
  EXPECT_EQ(header.FrameRateInt, 12);
  std::vector<uint8_t> empty = Movie("FWS", 6, MovieBody(0, {0, 0, 0, 0}, 30, 2));
  empty.resize(30, 0);
  ASSERT_TRUE(Read(empty, header));
  EXPECT_EQ(header.Xmax, 0);
  EXPECT_EQ(header.FrameRateInt, 30);  // the rate starts at byte 1
  EXPECT_EQ(header.FrameCount, 2u);
}

TEST(ReadMovieHeader, ShortAndUnknownMovies) {
  FlashMovieHeader header;
  // With 31-bit fields the rate and count lie beyond 23 bytes.
  std::vector<uint8_t> movie = Movie("FWS", 6, MovieBody(31, {0, 100, 0, 100}, 9, 9));
  // With 31-bit fields the rectangle spans 129 bits, 17 body bytes. At 22 bytes the reader refuses
  // the movie.
  movie.resize(22);
  EXPECT_FALSE(Read(movie, header));
  movie.resize(23);  // the missing bytes read as 0
  EXPECT_TRUE(Read(movie, header));
  EXPECT_EQ(header.Xmax, 100);
  EXPECT_EQ(header.FrameRateInt, 0);
  EXPECT_EQ(header.FrameCount, 0u);
  // An unknown signature fails, but the three signature bytes are still stored in the header.
  EXPECT_FALSE(Read(Movie("XWS", 6, std::vector<uint8_t>(30, 0)), header));
  EXPECT_EQ(std::string(header.Signature, 3), "XWS");
  // A compressed signature with version 5 is refused.
  EXPECT_FALSE(Read(Movie("CWS", 5, MovieBody(15, {0, 1, 0, 1}, 1, 1)), header));
}

TEST(ReadMovieHeader, InflatesACompressedMovie) {
  const std::vector<uint8_t> body = MovieBody(15, {0, 11000, 0, 8000}, 25, 1000);
  FlashMovieHeader header;
  ASSERT_TRUE(
      Read(Movie("CWS", 10, infs::testing::CompressBytes(body, infs::kZLibFormat)), header));
  EXPECT_EQ(header.Xmax, 11000);
  EXPECT_EQ(header.FrameRateInt, 25);
  EXPECT_EQ(header.FrameCount, 1000u);

  std::vector<uint8_t> corrupt = Movie("CWS", 10, std::vector<uint8_t>(40, 0xAA));
  // Forty 0xAA bytes are no valid zlib stream. The decompression error surfaces as an exception,
  // not as a false return.
  EXPECT_THROW(Read(corrupt, header), infs::EZDecompressionError);
}

}  // namespace
}  // namespace stub
