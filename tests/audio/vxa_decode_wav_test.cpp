// `vxa decode --wav` on a movie with two playable tracks and one that is not.
#include <gtest/gtest.h>

#include <algorithm>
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

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A WAV file whose sizes describe exactly the bytes it holds.
void ExpectConsistentWav(const std::vector<uint8_t>& wav) {
  ASSERT_GE(wav.size(), 44u);
  EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
  EXPECT_EQ(Word(wav, 4), wav.size() - 8);
  EXPECT_EQ(std::string(wav.begin() + 36, wav.begin() + 40), "data");
  EXPECT_EQ(Word(wav, 40), wav.size() - 44);
}

class VxaDecodeWav : public testing::Test {
 protected:
  void SetUp() override {
    const TestMovie built = BuildTestMovie();
    bytes_ = built.bytes;
    stereo_values_ = built.stereo.size();
    mono_values_ = built.mono.size();
    WriteFile(movie_, bytes_);
  }
  void TearDown() override {
    for (const std::string& path : {movie_, wav_, TrackWavPath(wav_, 0), TrackWavPath(wav_, 1)}) {
      std::remove(path.c_str());
    }
  }

  std::string movie_ = testing::TempDir() + "vxa_decode_wav_test.vxa";
  std::string wav_ = testing::TempDir() + "vxa_decode_wav_test.wav";
  std::vector<uint8_t> bytes_;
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

// The index says how long a frame is; the header's largest frame is only a hint.
TEST_F(VxaDecodeWav, FramesLongerThanTheHeadersLargestFrameAreDecoded) {
  ASSERT_EQ(RunDecode({movie_, "--wav", wav_, "--track", "0"}), 0);
  const std::vector<uint8_t> expected = ReadFile(wav_);
  std::vector<uint8_t> understated = bytes_;
  understated[12] = 16;  // largest frame: 16 bytes, far below every frame of the movie
  understated[13] = understated[14] = understated[15] = 0;
  WriteFile(movie_, understated);
  ASSERT_EQ(RunDecode({movie_, "--wav", wav_, "--track", "0"}), 0);
  EXPECT_EQ(ReadFile(wav_), expected);
}

// A movie cut inside its frames: every track's file is a valid WAV of the sound decoded
// before the cut, and the tool fails.
TEST_F(VxaDecodeWav, MovieCutShortGivesValidFilesAndFails) {
  ASSERT_EQ(RunDecode({movie_, "--wav", wav_}), 0);
  const std::vector<uint8_t> whole[2] = {ReadFile(TrackWavPath(wav_, 0)),
                                         ReadFile(TrackWavPath(wav_, 1))};
  WriteFile(movie_, std::vector<uint8_t>(bytes_.begin(), bytes_.begin() + bytes_.size() * 2 / 3));
  EXPECT_EQ(RunDecode({movie_, "--wav", wav_}), 1);
  for (uint32_t track : {0u, 1u}) {
    const std::vector<uint8_t> cut = ReadFile(TrackWavPath(wav_, track));
    ExpectConsistentWav(cut);
    EXPECT_GT(cut.size(), 44u) << track;
    ASSERT_LT(cut.size(), whole[track].size()) << track;
    EXPECT_TRUE(std::equal(cut.begin() + 44, cut.end(), whole[track].begin() + 44)) << track;
  }
}

TEST(VxaDecodeWavNames, IndexGoesBeforeTheExtension) {
  EXPECT_EQ(TrackWavPath("dir/music.wav", 2), "dir/music.2.wav");
  EXPECT_EQ(TrackWavPath("MUSIC.WAV", 0), "MUSIC.0.WAV");
  EXPECT_EQ(TrackWavPath("music", 13), "music.13.wav");
}

}  // namespace
}  // namespace vx
