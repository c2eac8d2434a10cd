/*
 * Tests TSelectiveStream, a view onto a byte range of another stream. Reads stop at the range's
 * end, seeks are clamped into it, its size is fixed, and a null source is refused. The fixture's
 * view covers source positions 5 to 15 of a 20-byte string, so view position p is source byte 5 +
 * p.
 */
#include "archive/selective_stream.h"

#include <gtest/gtest.h>

#include <string>

#include "archive/errors.h"
#include "archive/memory_stream.h"
#include "tests/archive/fixtures.h"

namespace infs {
namespace {

using testing::ToBytes;

class SelectiveStreamTest : public ::testing::Test {
 protected:
  std::vector<uint8_t> bytes_ = ToBytes("0123456789abcdefghij");
  TMemoryViewStream source_{bytes_};
  TSelectiveStream window_{&source_, 5, 15};  // "56789abcde"
};

TEST_F(SelectiveStreamTest, ReadsOnlyInsideItsWindow) {
  EXPECT_EQ(window_.Size(), 10);
  char buffer[16] = {};
  ASSERT_EQ(window_.Read(buffer, 4), 4u);
  EXPECT_EQ(std::string(buffer, 4), "5678");
  window_.Seek(7, SeekOrigin::kBegin);
  EXPECT_EQ(window_.Read(buffer, sizeof buffer), 3u);  // only the bytes left
  EXPECT_EQ(std::string(buffer, 3), "cde");
  EXPECT_EQ(window_.Read(buffer, sizeof buffer), 0u);
}

TEST_F(SelectiveStreamTest, SeeksClampToTheWindowFromEveryOrigin) {
  struct Case {
    int64_t start;
    int64_t offset;
    SeekOrigin origin;
    int64_t expected;
  };
  // Each case seeks to start, then applies offset from origin, and the result is clamped to 0..10.
  // For example, 4 + 30 from current gives 10, and end - 4 gives 6.
  const Case cases[] = {
      {0, 25, SeekOrigin::kBegin, 10},  {0, -3, SeekOrigin::kBegin, 0},
      {4, 3, SeekOrigin::kCurrent, 7},  {4, 30, SeekOrigin::kCurrent, 10},
      {4, -9, SeekOrigin::kCurrent, 0}, {0, -4, SeekOrigin::kEnd, 6},
      {0, 5, SeekOrigin::kEnd, 10},     {0, -40, SeekOrigin::kEnd, 0},
  };
  for (const Case& c : cases) {
    window_.Seek(c.start, SeekOrigin::kBegin);
    EXPECT_EQ(window_.Seek(c.offset, c.origin), c.expected)
        << c.start << " " << c.offset << " " << static_cast<int>(c.origin);
    char byte = 0;
    const std::size_t n = window_.Read(&byte, 1);
    // Below 10 the byte read must be source byte 5 + position. At 10 the read must return nothing.
    if (c.expected < 10) {
      ASSERT_EQ(n, 1u);
      EXPECT_EQ(byte, static_cast<char>(bytes_[5 + c.expected]));
    } else {
      EXPECT_EQ(n, 0u);  // nothing of the source beyond the window
    }
  }
}

TEST_F(SelectiveStreamTest, IsFixedInSizeAndNeedsASource) {
  EXPECT_THROW(window_.SetSize(3), EINFSInvalidStreamOperation);
  try {
    TSelectiveStream(static_cast<TStream*>(nullptr), 0, 1);
    FAIL();
  } catch (const EINFSNilSourceStream& error) {
    EXPECT_STREQ(error.what(), "Error: SourceStream is NIL.");
  }
}

TEST(SelectiveStream, InvertedOrNegativeRangesAreEmpty) {
  const std::vector<uint8_t> bytes = ToBytes("abcdef");
  TMemoryViewStream source(bytes);
  char byte;
  // An end before the start reads nothing.
  EXPECT_EQ(TSelectiveStream(&source, 4, 2).Read(&byte, 1), 0u);
  // A negative start is treated as 0, so the view spans source bytes 0 to 2 and reads 'a' first.
  TSelectiveStream negative(&source, -5, 2);
  EXPECT_EQ(negative.Size(), 2);
  EXPECT_EQ(negative.Read(&byte, 1), 1u);
  EXPECT_EQ(byte, 'a');
  // ClampedOffset adds with limits. A sum past INT64_MAX stays at INT64_MAX, and 3 - 10 gives 0.
  EXPECT_EQ(ClampedOffset(INT64_MAX - 1, 5), INT64_MAX);
  EXPECT_EQ(ClampedOffset(3, -10), 0);
}

}  // namespace
}  // namespace infs
