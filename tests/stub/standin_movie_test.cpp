/*
 * Checks ParseStandInMovie against WriteTestMovie. The frame, background and FSCommands written in
 * both FWS and CWS form must be read back unchanged. Cut or damaged files must end the reading
 * without going past the given bytes.
 */
#include "tests/stub/standin_movie.h"

#include <gtest/gtest.h>

#include "tests/stub/test_movie.h"

namespace stub::testing {
namespace {

TEST(StandInMovie, ReadsWhatTheTestMovieWriterWrote) {
  // Both forms go through the same test, so the compressed path must give exactly what the
  // uncompressed one does.
  for (bool compressed : {false, true}) {
    TestMovie written;
    written.compressed = compressed;
    written.xmin = -100;
    written.xmax = 11000;
    written.ymax = 8000;
    written.background = 0x12A456;
    written.fscommands = {{"storage.get", "score,reply"}, {"quit", ""}};
    written.padding = 70;  // a long-form tag before the end
    const std::vector<uint8_t> file = WriteTestMovie(written);
    const auto movie = ParseStandInMovie(file);
    ASSERT_TRUE(movie) << compressed;
    EXPECT_EQ(movie->xmin, -100);
    EXPECT_EQ(movie->xmax, 11000);
    EXPECT_EQ(movie->ymax, 8000);
    EXPECT_EQ(movie->background, 0x12A456u);
    EXPECT_EQ(movie->fscommands, written.fscommands);
  }
}

TEST(StandInMovie, DamageEndsTheReadingWithoutHarm) {
  TestMovie written;
  written.fscommands = {{"exec", "x"}};
  std::vector<uint8_t> file = WriteTestMovie(written);
  // Ten bytes hold the 8-byte header but only two of the rectangle's bytes, so no movie comes
  // back.
  EXPECT_FALSE(ParseStandInMovie(std::span(file).first(10)));
  // Each cut from 23 bytes up stops inside a tag. Only that no byte past the cut is read is
  // checked here; the result is not.
  for (std::size_t cut = 23; cut < file.size(); ++cut) {
    ParseStandInMovie(std::span(file).first(cut));  // must not read past the bytes
  }
  // The last four bytes are the ShowFrame and End tags and the one before them ends the actions,
  // so this byte is the NUL that ends the one action's argument string. Damage inside a tag still
  // yields a movie.
  file[file.size() - 6] = 0xFF;
  EXPECT_TRUE(ParseStandInMovie(file));
}

}  // namespace
}  // namespace stub::testing
