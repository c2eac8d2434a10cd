// vxa play end to end: the runtime's sound through the capture device equals the
// track decoded frame by frame, at full speed and with either number of workers.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "player/runtime/time_source.h"
#include "tests/runtime/playback_test_movie.h"
#include "tools/vxa/audio_track_decode.h"
#include "tools/vxa/subcommands.h"

namespace vx {
namespace {

struct ByteSink : PcmSink {
  void Write(const uint8_t* bytes, size_t count) override { data.insert(data.end(), bytes, bytes + count); }
  std::vector<uint8_t> data;
};

// The samples of a 16-bit PCM WAV file (after its "data" chunk header).
std::vector<uint8_t> WavData(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (size_t at = 12; at + 8 <= bytes.size();) {
    uint32_t size;
    std::memcpy(&size, &bytes[at + 4], 4);
    if (std::memcmp(&bytes[at], "data", 4) == 0) {
      return std::vector<uint8_t>(bytes.begin() + at + 8, bytes.begin() + std::min(bytes.size(), at + 8 + size));
    }
    at += 8 + size;
  }
  return {};
}

std::vector<uint8_t> DecodedTrack(const std::string& path) {
  MovieContainer container;
  EXPECT_EQ(container.Open(FileByteSource::Open(path)), ContainerError::kNone);
  ByteSink sink;
  std::string error;
  EXPECT_TRUE(DecodeAudioTrack(container, 0, sink, &error)) << error;
  return sink.data;
}

// A clock that moves only while the player waits for a frame: each Sleep(ms) sleeps
// for real and moves the clock by ms, yields do not move it. Playback at the movie's
// own speed then keeps its real pace, but a stall of a loaded machine can never make
// a frame 725 ms late, which would rightly resync the sound (silence in the capture).
class WaitPacedTime final : public TimeSource {
 public:
  WaitPacedTime() { InstallTimeSource(this); }
  ~WaitPacedTime() { InstallTimeSource(nullptr); }

  uint32_t TickCount() override { return uint32_t(ms_.load()); }
  bool Counter(uint64_t* count, uint64_t* frequency) override {
    *count = ms_.load();
    *frequency = 1000;
    return true;
  }
  void Sleep(uint32_t ms) override {
    SystemTimeSource().Sleep(ms);
    ms_.fetch_add(ms);
  }

 private:
  std::atomic<uint64_t> ms_{0};
};

TEST(VxaPlayTest, CapturedSoundEqualsTheDecodedTrack) {
  const PlaybackMovie built = BuildPlaybackMovie({.width = 64, .height = 48, .frames = 30, .audio = true});
  const std::string movie = WriteTempFile("play_sound.vxa", built.bytes);
  const std::string wav = ::testing::TempDir() + "play_sound.wav";
  const std::vector<uint8_t> decoded = DecodedTrack(movie);
  ASSERT_GT(decoded.size(), 40000u);
  for (const char* workers : {"1", "2"}) {
    ASSERT_EQ(RunPlay({movie, "--fast", "--workers", workers, "--wav-out", wav}), 0) << workers;
    const std::vector<uint8_t> captured = WavData(wav);
    ASSERT_EQ(captured.size(), decoded.size()) << workers << " workers";
    EXPECT_TRUE(captured == decoded) << workers << " workers";
  }
  {
    const WaitPacedTime clock;
    ASSERT_EQ(RunPlay({movie, "--wav-out", wav, "--summary"}), 0);  // at the movie's own speed
  }
  EXPECT_EQ(WavData(wav), decoded);
  std::remove(wav.c_str());
  std::remove(movie.c_str());
}

TEST(VxaPlayTest, LoopsAndErrors) {
  const PlaybackMovie built = BuildPlaybackMovie({.frames = 5});
  const std::string movie = WriteTempFile("play_loops.vxa", built.bytes);
  EXPECT_EQ(RunPlay({movie, "--fast", "--loops", "3"}), 0);
  EXPECT_EQ(RunPlay({movie, "--workers", "3"}), 2);
  EXPECT_EQ(RunPlay({movie, "--loops", "0"}), 2);
  EXPECT_EQ(RunPlay({::testing::TempDir() + "no_such_movie.vxa"}), 1);
  std::remove(movie.c_str());
}

}  // namespace
}  // namespace vx
