// `vxa decode --wav` on a movie with two playable tracks and one that is not.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/audio/audio_test_movie.h"
#include "tools/vxa/decode_wav.h"
#include "tools/vxa/subcommands.h"

namespace vx {
namespace {

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

uint32_t Word(const std::vector<uint8_t>& bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24;
}

class VxaDecodeWav : public testing::Test {
 protected:
  void SetUp() override {
    const TestMovie built = BuildTestMovie();
    stereo_values_ = built.stereo.size();
    mono_values_ = built.mono.size();
    std::ofstream(movie_, std::ios::binary)
        .write(reinterpret_cast<const char*>(built.bytes.data()),
               std::streamsize(built.bytes.size()));
  }
  void TearDown() override {
    for (const std::string& path : {movie_, wav_, TrackWavPath(wav_, 0), TrackWavPath(wav_, 1)}) {
      std::remove(path.c_str());
    }
  }

  std::string movie_ = testing::TempDir() + "vxa_decode_wav_test.vxa";
  std::string wav_ = testing::TempDir() + "vxa_decode_wav_test.wav";
  size_t stereo_values_ = 0;
  size_t mono_values_ = 0;
};

TEST_F(VxaDecodeWav, OneTrackByIndex) {
  ASSERT_EQ(RunDecode({movie_, "--wav", wav_, "--track", "1"}), 0);
  const std::vector<uint8_t> wav = ReadFile(wav_);
  ASSERT_EQ(wav.size(), 44 + 2 * mono_values_);
  EXPECT_EQ(Word(wav, 24), 11025u);
  EXPECT_EQ(Word(wav, 40), 2 * mono_values_);
}

TEST_F(VxaDecodeWav, EveryPlayableTrackGetsItsOwnFile) {
  ASSERT_EQ(RunDecode({movie_, "--wav", wav_}), 0);
  EXPECT_TRUE(ReadFile(wav_).empty());
  EXPECT_EQ(ReadFile(TrackWavPath(wav_, 0)).size(), 44 + 2 * stereo_values_);
  EXPECT_EQ(ReadFile(TrackWavPath(wav_, 1)).size(), 44 + 2 * mono_values_);
}

TEST_F(VxaDecodeWav, ExitCodes) {
  EXPECT_EQ(RunDecode({movie_, "--wav", wav_, "--track", "2"}), 1);  // not playable
  EXPECT_EQ(RunDecode({movie_, "--wav", wav_, "--track", "3"}), 1);  // no such track
  EXPECT_EQ(RunDecode({movie_, "--wav", wav_, "--track", "one"}), 2);
  EXPECT_EQ(RunDecode({movie_, "--wav"}), 2);
  EXPECT_EQ(RunDecode({movie_}), 2);
}

TEST(VxaDecodeWavNames, IndexGoesBeforeTheExtension) {
  EXPECT_EQ(TrackWavPath("dir/music.wav", 2), "dir/music.2.wav");
  EXPECT_EQ(TrackWavPath("MUSIC.WAV", 0), "MUSIC.0.WAV");
  EXPECT_EQ(TrackWavPath("music", 13), "music.13.wav");
}

}  // namespace
}  // namespace vx
