/*
 * Decodes the tracks of the test movie to WAV files through WriteAudioTrackWav. For each playable
 * track the test checks the 44-byte header field by field and requires a signal-to-noise ratio
 * above 38 dB against the synthesised source. It checks the error text for an unplayable track and
 * for a track index past the last track. It also checks that DecodeAudioTrack skips a packet whose
 * length runs past its frame. The fixture rebuilds and opens the movie for each test, and it
 * removes the temporary WAV file afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/audio/audio_test_movie.h"
#include "player/encoder/audio_encoder.h"
#include "player/encoder/audio_synth.h"
#include "player/encoder/movie_writer.h"
#include "tools/vxa/audio_track_decode.h"

namespace vx {
namespace {

uint32_t Word(const std::vector<uint8_t>& bytes, size_t at) {
  // The top byte is widened to uint32_t before the shift, because shifting a promoted int left by
  // 24 overflows once that byte is 128 or more.
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24;
}

uint16_t Half(const std::vector<uint8_t>& bytes, size_t at) {
  return uint16_t(bytes[at] | bytes[at + 1] << 8);
}

class AudioTrackWav : public testing::Test {
 protected:
  void SetUp() override {
    test_movie_ = BuildTestMovie();
    const std::vector<uint8_t>& bytes = test_movie_.bytes;
    // Failing here ends the test, so no test body runs on a movie that did not open.
    ASSERT_EQ(movie_.Open(std::make_unique<MemoryByteSource>(bytes.data(), bytes.size())),
              ContainerError::kNone);
    path_ = testing::TempDir() + "audio_track_wav_test.wav";
  }
  void TearDown() override { std::remove(path_.c_str()); }

  std::vector<uint8_t> WrittenFile() const {
    std::ifstream in(path_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  TestMovie test_movie_;
  MovieContainer movie_;
  std::string path_;
};

// Samples start right after the 44-byte header. The ratio is signal power over error power in
// decibels, so error at 1/10,000 of the signal gives 40 dB, and identical samples give infinity.
double SnrDb(const std::vector<int16_t>& original, const std::vector<uint8_t>& wav) {
  double signal = 0, noise = 0;
  for (size_t i = 0; i < original.size(); ++i) {
    const double decoded = int16_t(Half(wav, 44 + 2 * i));
    signal += double(original[i]) * original[i];
    noise += (original[i] - decoded) * (original[i] - decoded);
  }
  return 10 * std::log10(signal / noise);
}

TEST_F(AudioTrackWav, WritesEachTrackWithItsRateAndChannels) {
  const struct {
    uint32_t track;
    uint32_t rate;
    uint16_t channels;
    const std::vector<int16_t>* original;
  } cases[] = {{0, 22050, 2, &test_movie_.stereo}, {1, 11025, 1, &test_movie_.mono}};
  for (const auto& c : cases) {
    std::string error;
    ASSERT_TRUE(WriteAudioTrackWav(movie_, c.track, path_, &error)) << error;
    const std::vector<uint8_t> wav = WrittenFile();
    // The data chunk holds two bytes per value.
    const uint32_t data_bytes = uint32_t(2 * c.original->size());
    ASSERT_EQ(wav.size(), 44 + data_bytes);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    // The RIFF size counts everything after its own 8 bytes: 36 header bytes plus the data.
    EXPECT_EQ(Word(wav, 4), 36 + data_bytes);
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(Word(wav, 16), 16u);
    EXPECT_EQ(Half(wav, 20), 1);
    EXPECT_EQ(Half(wav, 22), c.channels);
    EXPECT_EQ(Word(wav, 24), c.rate);
    // Byte rate is rate × 2 × channels, and the next field is the bytes per sample frame; 22,050
    // Hz stereo gives 88,200 and 4.
    EXPECT_EQ(Word(wav, 28), c.rate * 2 * c.channels);
    EXPECT_EQ(Half(wav, 32), 2 * c.channels);
    EXPECT_EQ(Half(wav, 34), 16);
    EXPECT_EQ(std::string(wav.begin() + 36, wav.begin() + 40), "data");
    EXPECT_EQ(Word(wav, 40), data_bytes);
    EXPECT_GT(SnrDb(*c.original, wav), 38.0) << c.track;
  }
}

TEST_F(AudioTrackWav, RefusesMissingAndUnplayableTracks) {
  std::string error;
  // Track 2 exists but has no playable flag; track 3 is past the last track.
  EXPECT_FALSE(WriteAudioTrackWav(movie_, 2, path_, &error));
  EXPECT_EQ(error, "audio track 2 is not playable");
  EXPECT_FALSE(WriteAudioTrackWav(movie_, 3, path_, &error));
  EXPECT_EQ(error, "the movie has no audio track 3");
}

// A packet whose length runs past its frame is not decoded, and neither is anything
// after it in that frame.
TEST(AudioTrackWavOverrun, PacketRunningPastItsFrameIsSkipped) {
  const std::vector<int16_t> pcm = SynthesiseMusic(22050, 1, 0.2);
  AudioTrackEncoder encoder(pcm, 22050, 1, AudioVariant::kRdft);
  // The whole 0.2 s track goes into one packet.
  const std::vector<uint8_t> packet = encoder.NextPacket(pcm.size());
  MovieWriter writer('i', 16, 16, 25, 1);
  writer.AddTrack({100000, 22050 | kAudioPlayable | kAudio16Bit, 1});
  std::vector<uint8_t> frame = AssembleFrame({packet}, {});
  // Dropping the frame's last 4 bytes leaves the packet's length word pointing past the end of the
  // frame.
  frame.erase(frame.end() - 4, frame.end());  // the length word now reaches past the frame
  writer.AddFrame(frame, true);
  writer.AddFrame(AssembleFrame({packet}, {}), true);
  const std::vector<uint8_t> bytes = writer.Finish();
  MovieContainer movie;
  ASSERT_EQ(movie.Open(std::make_unique<MemoryByteSource>(bytes.data(), bytes.size())),
            ContainerError::kNone);

  struct CountingSink : PcmSink {
    void Write(const uint8_t*, size_t count) override { bytes += count; }
    size_t bytes = 0;
  } sink;
  std::string error;
  ASSERT_TRUE(DecodeAudioTrack(movie, 0, sink, &error)) << error;
  // The expected count is exactly one packet's worth, so nothing from the cut frame may reach the
  // sink.
  EXPECT_EQ(sink.bytes, 2 * pcm.size());  // the second frame's packet alone
}

}  // namespace
}  // namespace vx
