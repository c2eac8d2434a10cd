// The playback core on a fake clock and a fake sound device: due times and Wait,
// skip decisions, resyncs, pause, looping, failures, and the decode workers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "player/codec/pixel_format.h"
#include "player/runtime/movie.h"
#include "tests/runtime/fake_sound.h"
#include "tests/runtime/fake_time.h"
#include "tests/runtime/playback_test_movie.h"

namespace vx {
namespace {

constexpr uint32_t kFrameMs = 40;  // 25 frames a second

class PlaybackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallSoundOutput(nullptr);
    FakeSound().received.clear();
    FakeSound().on_calls.clear();
    FakeSound().pause_calls.clear();
    FakeSound().ready = true;
  }
  void TearDown() override {
    CloseMovie(movie_);
    std::remove(path_.c_str());
    InstallSoundOutput(nullptr);
  }

  Movie* Open(const PlaybackMovieOptions& options, uint32_t flags = kOpenForegroundOnly) {
    built_ = BuildPlaybackMovie(options);
    path_ = WriteTempFile("playback.vxa", built_.bytes);
    movie_ = OpenMovie(MovieInput::File(path_.c_str()), flags);
    EXPECT_NE(movie_, nullptr) << LastErrorText();
    return movie_;
  }

  Movie* OpenWithSound(PlaybackMovieOptions options, uint32_t flags = kOpenForegroundOnly) {
    EXPECT_TRUE(InstallSoundOutput(InstallFakeSound));
    options.audio = true;
    Open(options, flags);
    EXPECT_EQ(movie_->track_count, 1u);
    return movie_;
  }

  // Decodes the current frame and copies it; the copy's result.
  CopyResult Show() {
    StartBackgroundDecode(movie_);
    while (!FinishBackgroundDecode(movie_)) {
    }
    return CopyMovieFrame(movie_, pixels_.data(), 32 * 4, 32, 32, 32, kRgb32 | kCopyWhole);
  }

  // Shows the current frame and advances.
  CopyResult Step() {
    const CopyResult result = Show();
    MovieNext(movie_);
    return result;
  }

  FakeTime time_;
  Movie* movie_ = nullptr;
  PlaybackMovie built_;
  std::string path_;
  std::vector<uint8_t> pixels_ = std::vector<uint8_t>(32 * 32 * 4);
};

TEST_F(PlaybackTest, FramesAreDueOneFrameTimeApart) {
  Open({});
  EXPECT_FALSE(MovieWait(movie_));  // nothing played yet
  Step();
  for (int frame = 2; frame <= 4; ++frame) {
    time_.Advance(kFrameMs - 1);
    EXPECT_TRUE(MovieWait(movie_)) << frame;
    time_.Advance(1);
    EXPECT_FALSE(MovieWait(movie_)) << frame;
    Step();
  }
}

TEST_F(PlaybackTest, BlitTimeRunsFromTheCopyToTheNextWait) {
  Open({});
  Step();
  time_.Advance(kFrameMs);
  EXPECT_FALSE(MovieWait(movie_));
  Show();
  time_.Advance(3);  // the player's blit
  EXPECT_TRUE(MovieWait(movie_));
  time_.Advance(kFrameMs - 3);  // waiting for the next frame is not blitting
  EXPECT_FALSE(MovieWait(movie_));
  MovieNext(movie_);
  Show();
  MoviePause(movie_, true);  // pausing right after a copy ends the blit too
  time_.Advance(500);
  EXPECT_TRUE(MovieWait(movie_));
  EXPECT_EQ(movie_->blit_ms, 3u);
}

TEST_F(PlaybackTest, FastModeNeverWaitsAndNeverSkips) {
  SetRateOverride(0, 0);
  OpenWithSound({}, kOpenForegroundOnly | kOpenRateOverride);
  EXPECT_EQ(movie_->frame_limit_ms, 2000u);
  EXPECT_EQ(movie_->rounded_rate, 25u);  // the movie's own rate
  EXPECT_EQ(movie_->tracks[0].output_rate, 22050u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(Step(), CopyResult::kCopied);
    time_.Advance(5000);
    EXPECT_FALSE(MovieWait(movie_));
  }
  EXPECT_EQ(movie_->skipped_blits, 0u);
}

TEST_F(PlaybackTest, DoubleRateDoublesTheOutputRate) {
  SetRateOverride(50, 1);
  OpenWithSound({}, kOpenForegroundOnly | kOpenRateOverride);
  EXPECT_EQ(movie_->tracks[0].output_rate, 44100u);
  EXPECT_EQ(movie_->rounded_rate, 50u);
  EXPECT_EQ(movie_->frame_limit_ms, 40u);
  Step();
  time_.Advance(20);
  EXPECT_FALSE(MovieWait(movie_));
}

TEST_F(PlaybackTest, WithSoundThreeLateFramesAreSkippedThenOneIsDrawn) {
  OpenWithSound({.frames = 20});
  Step();
  time_.Advance(500);  // 12 frame times late: more than two, less than the resync limit
  const CopyResult expected[] = {CopyResult::kSkipped, CopyResult::kSkipped,
                                 CopyResult::kSkipped, CopyResult::kCopiedLate,
                                 CopyResult::kSkipped, CopyResult::kSkipped};
  for (CopyResult result : expected) EXPECT_EQ(Step(), result);
  EXPECT_EQ(movie_->skipped_blits, 5u);
  EXPECT_EQ(movie_->sound_resyncs, 0u);
}

// The player's step: the next frame decodes while the collected one is copied. Late
// frames are skipped three at a time; the partial copy of each drawn frame must also
// redraw the columns that the skipped frames changed.
TEST_F(PlaybackTest, StepsAfterSkippedCopiesDrawTheWholeDecodedPicture) {
  for (int workers : {0, 2}) {
    for (int i = 0; i < workers; ++i) ASSERT_TRUE(StartDecodeWorker(i));
    OpenWithSound({.width = 64, .frames = 40, .one_column_changes = true});
    std::vector<uint8_t> buffer(64 * 32 * 3 / 2);
    const CopyTarget target{buffer.data(), 64, 32, 64, 32, kYv12};
    StartBackgroundDecode(movie_);
    std::vector<StepResult> results;
    for (int step = 0; step < 12; ++step) {
      if (step == 1) time_.Advance(700);  // late from here on, less than the resync limit
      StepResult result;
      while ((result = StepMovie(movie_, true, target)) == StepResult::kDecoding) {
      }
      results.push_back(result);
      if (result == StepResult::kSkipped) continue;
      const uint32_t frame = movie_->picture_frame;
      EXPECT_TRUE(
          std::equal(built_.luma[frame - 1].begin(), built_.luma[frame - 1].end(), buffer.begin()))
          << workers << " workers, frame " << frame;
    }
    const std::vector<StepResult> expected = {
        StepResult::kCopied,     StepResult::kSkipped, StepResult::kSkipped, StepResult::kSkipped,
        StepResult::kCopiedLate, StepResult::kSkipped, StepResult::kSkipped, StepResult::kSkipped,
        StepResult::kCopiedLate, StepResult::kSkipped, StepResult::kSkipped, StepResult::kSkipped};
    EXPECT_EQ(results, expected) << workers << " workers";
    CloseMovie(movie_);
    movie_ = nullptr;
    StopDecodeWorkers();
  }
}

TEST_F(PlaybackTest, WithoutSoundLateFramesAreDrawnAndTheClockRestarts) {
  Open({.frames = 20});
  Step();
  time_.Advance(1000);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(Step(), CopyResult::kCopied);
    time_.Advance(1000);
  }
  EXPECT_EQ(movie_->skipped_blits, 0u);
  Step();
  EXPECT_TRUE(MovieWait(movie_));  // the run restarted at the last late frame
}

TEST_F(PlaybackTest, VeryLateFramesAndADryDeviceResyncTheSound) {
  OpenWithSound({.frames = 40});
  Step();
  Step();
  time_.Advance(900);  // 780 ms past the due time of frame 4
  Step();
  EXPECT_EQ(movie_->sound_resyncs, 1u);
  EXPECT_EQ(FakeSound().on_calls, (std::vector<bool>{false, true}));
  EXPECT_TRUE(MovieWait(movie_));  // the clock restarted with the sound
  movie_->tracks[0].ran_dry.store(true);
  time_.Advance(kFrameMs);
  Step();
  EXPECT_EQ(movie_->sound_resyncs, 2u);
  EXPECT_FALSE(movie_->tracks[0].ran_dry.load());
}

TEST_F(PlaybackTest, PauseKeepsTheClockWhereItStopped) {
  Open({});
  Step();
  time_.Advance(30);
  EXPECT_TRUE(MoviePause(movie_, true));
  EXPECT_TRUE(MoviePause(movie_, true));  // no change: nothing happens
  time_.Advance(60000);
  EXPECT_TRUE(MovieWait(movie_));
  EXPECT_FALSE(MoviePause(movie_, false));
  EXPECT_TRUE(MovieWait(movie_));  // 10 ms still to go
  time_.Advance(10);
  EXPECT_FALSE(MovieWait(movie_));
  EXPECT_EQ(Step(), CopyResult::kCopied);
}

TEST_F(PlaybackTest, LoopingAfterFiveMinutesRestartsTheSound) {
  OpenWithSound({.frames = 2});
  Step();
  Step();
  EXPECT_EQ(movie_->current_frame, 1u);  // looped
  Step();  // frame 1, then frame 2 is read
  time_.Advance(300001);
  Step();  // frame 2, then frame 1 again after more than 300,000 ms
  EXPECT_TRUE(movie_->sound_restart_pending);
  FakeSound().on_calls.clear();
  StartBackgroundDecode(movie_);
  while (!FinishBackgroundDecode(movie_)) {
  }
  EXPECT_FALSE(movie_->sound_restart_pending);
  EXPECT_EQ(FakeSound().on_calls, (std::vector<bool>{false, true}));
}

TEST_F(PlaybackTest, OneFrameMovieShowsFrameOneAgainAndAgain) {
  Open({.frames = 1});
  EXPECT_EQ(movie_->frames.picture_count, 1u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(movie_->current_frame, 1u);
    EXPECT_EQ(Step(), CopyResult::kCopied);
  }
  EXPECT_EQ(movie_->frames_played, 3u);
}

TEST_F(PlaybackTest, LargeReadBufferTurnsIntoPreload) {
  PlaybackMovieOptions options;
  const size_t size = BuildPlaybackMovie(options).bytes.size();
  SetReadBufferSize(uint32_t(size));
  Open(options, kOpenForegroundOnly | kOpenReadBufferSize);
  EXPECT_TRUE(movie_->preloaded);
  EXPECT_FALSE(movie_->source_open);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Step(), CopyResult::kCopied);
}

uint32_t IndexEntry(const std::vector<uint8_t>& movie, int i) {
  uint32_t entry;
  std::memcpy(&entry, &movie[44 + 4 * i], 4);
  return entry;
}

// Plays until the movie fails; the frames shown before.
int FramesBeforeFailure(Movie* movie) {
  int shown = 0;
  while (shown < 20) {
    StartBackgroundDecode(movie);
    FinishBackgroundDecode(movie);
    if (MovieFailed(movie)) break;
    ++shown;
    MovieNext(movie);
  }
  EXPECT_FALSE(MovieWait(movie));
  EXPECT_FALSE(StartBackgroundDecode(movie));
  return shown;
}

TEST_F(PlaybackTest, ReadFailureEndsTheMovieCleanly) {
  for (uint32_t padding : {0u, 100000u}) {  // preloaded, then read through the ring
    PlaybackMovie built = BuildPlaybackMovie({.frames = 8, .frame_padding = padding});
    built.bytes.resize((IndexEntry(built.bytes, 4) & ~1u) + 3);  // frames 5 on are cut
    path_ = WriteTempFile("cut.vxa", built.bytes);
    SetReadBufferSize(100000);
    movie_ = OpenMovie(MovieInput::File(path_.c_str()), kOpenForegroundOnly | kOpenReadBufferSize);
    ASSERT_NE(movie_, nullptr) << LastErrorText();
    EXPECT_EQ(movie_->preloaded, padding == 0);
    EXPECT_EQ(FramesBeforeFailure(movie_), 4) << padding;
    CloseMovie(movie_);
    movie_ = nullptr;
  }
}

TEST_F(PlaybackTest, CallersHandleIsNotClosed) {
  built_ = BuildPlaybackMovie({});
  path_ = WriteTempFile("handle.vxa", built_.bytes);
  const int fd = open(path_.c_str(), O_RDONLY);
  movie_ = OpenMovie(MovieInput::Handle(fd), kOpenFileHandle | kOpenForegroundOnly);
  ASSERT_NE(movie_, nullptr) << LastErrorText();
  EXPECT_EQ(Step(), CopyResult::kCopied);
  CloseMovie(movie_);
  movie_ = nullptr;
  EXPECT_NE(fcntl(fd, F_GETFD), -1);
  close(fd);
}

TEST_F(PlaybackTest, FrameLongerThanItsBufferFailsSafely) {
  built_ = BuildPlaybackMovie({.frames = 3, .frame_padding = 200000});
  std::vector<uint8_t>& bytes = built_.bytes;
  // Frame 2 grows by 4000 bytes while the header keeps the old largest frame.
  bytes.insert(bytes.begin() + (IndexEntry(bytes, 2) & ~1u), 4000, 0);
  for (int i : {2, 3}) {
    const uint32_t moved = IndexEntry(bytes, i) + 4000;
    std::memcpy(&bytes[44 + 4 * i], &moved, 4);
  }
  uint32_t size;
  std::memcpy(&size, &bytes[4], 4);
  size += 4000;
  std::memcpy(&bytes[4], &size, 4);
  path_ = WriteTempFile("long_frame.vxa", bytes);
  SetReadBufferSize(100000);
  movie_ = OpenMovie(MovieInput::File(path_.c_str()), kOpenForegroundOnly | kOpenReadBufferSize);
  ASSERT_NE(movie_, nullptr) << LastErrorText();
  EXPECT_FALSE(movie_->preloaded);
  EXPECT_EQ(FramesBeforeFailure(movie_), 1);  // frame 2 does not fit largest frame + 1024
}

// Every frame of two loops, copied as YV12: the luma plane is the decoded picture.
std::vector<std::vector<uint8_t>> PlayPictures(const std::string& path, int workers) {
  for (int i = 0; i < workers; ++i) EXPECT_TRUE(StartDecodeWorker(i));
  Movie* movie = OpenMovie(MovieInput::File(path.c_str()), 0);
  EXPECT_NE(movie, nullptr) << LastErrorText();
  std::vector<std::vector<uint8_t>> pictures;
  std::vector<uint8_t> buffer(48 * 40 * 3 / 2);
  for (uint32_t i = 0; movie && i < 2 * movie->frame_count; ++i) {
    StartBackgroundDecode(movie);
    while (!FinishBackgroundDecode(movie)) {
    }
    CopyMovieFrame(movie, buffer.data(), 48, 40, 48, 40, kYv12);
    pictures.push_back(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 48 * 40));
    MovieNext(movie);
  }
  CloseMovie(movie);
  StopDecodeWorkers();
  return pictures;
}

TEST_F(PlaybackTest, OneAndTwoWorkersGiveTheWrittenPictures) {
  for (char version : {'i', 'h'}) {
    const PlaybackMovie built = BuildPlaybackMovie({.width = 48, .height = 40, .frames = 6, .version = version});
    const std::string path = WriteTempFile("workers.vxa", built.bytes);
    const auto inline_pictures = PlayPictures(path, 0);
    ASSERT_EQ(inline_pictures.size(), 12u);
    for (size_t i = 0; i < inline_pictures.size(); ++i) {
      EXPECT_EQ(inline_pictures[i], built.luma[i % 6]) << version << " frame " << i + 1;
    }
    EXPECT_EQ(PlayPictures(path, 1), inline_pictures) << version;
    EXPECT_EQ(PlayPictures(path, 2), inline_pictures) << version;
    std::remove(path.c_str());
  }
}

// A movie in memory (the player's closing image) has no byte source for the read-ahead
// thread to call, even when it is opened for background reading.
TEST_F(PlaybackTest, MovieInMemoryPlaysWithoutReadAhead) {
  built_ = BuildPlaybackMovie({.frames = 4});
  movie_ = OpenMovie(MovieInput::Memory(built_.bytes.data()), kOpenMemory);
  ASSERT_NE(movie_, nullptr) << LastErrorText();
  EXPECT_FALSE(movie_->background_reading);
  for (uint32_t i = 0; i < 2 * movie_->frame_count; ++i) {
    ASSERT_EQ(Step(), CopyResult::kCopied) << i;
  }
  EXPECT_EQ(movie_->frames_played, 8u);
}

TEST_F(PlaybackTest, SoundReachesTheDeviceAsDecoded) {
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(StartDecodeWorker(i));
  OpenWithSound({.frames = 20}, 0);
  for (int i = 0; i < 20; ++i) {
    while (MovieWait(movie_)) time_.Advance(1);
    Step();
  }
  StopDecodeWorkers();
  ASSERT_GT(FakeSound().received.size(), 0u);
  const size_t bytes = std::min(FakeSound().received.size(), built_.pcm.size() * 2);
  EXPECT_GT(bytes, built_.pcm.size() * 2 * 3 / 4);  // the tail is still in the ring
}

}  // namespace
}  // namespace vx
