// The summary text, the live statistics line and the time pieces, worked by hand from the
// formats the player shows.
#include "player/app/playback_texts.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

// Times under a second are shown in milliseconds. Under a minute, whole seconds are shown,
// truncated, so 1999 ms reads "1 second". Under an hour, minutes and seconds are shown. From an
// hour up, hours and minutes are shown and seconds are dropped. The singular form is used for
// exactly 1. The last case is 2^40 ms: 2^40 / 3,600,000 = 305419 whole hours, and the remaining
// 3,227,776 ms are 53 whole minutes.
TEST(PlaybackTextsTest, DurationsUseTheLargestPiecesThatFit) {
  const struct {
    uint64_t ms;
    const char* text;
  } cases[] = {
      {0, "0 milliseconds"},
      {1, "1 millisecond"},
      {999, "999 milliseconds"},
      {1000, "1 second"},
      {1999, "1 second"},
      {59999, "59 seconds"},
      {60000, "1 minute 0 seconds"},
      {61000, "1 minute 1 second"},
      {3599999, "59 minutes 59 seconds"},
      {3600000, "1 hour 0 minutes"},
      {7260000, "2 hours 1 minute"},
      {1099511627776ull, "305419 hours 53 minutes"},
  };
  for (const auto& c : cases) EXPECT_EQ(DurationText(c.ms), c.text) << c.ms;
}

// The argument counts tenths, and the tenth digit is its last decimal digit. The last case is
// above 32 bits.
TEST(PlaybackTextsTest, TenthsTruncateToWholeAndTenth) {
  EXPECT_EQ(TenthsText(0), "0.0");
  EXPECT_EQ(TenthsText(9), "0.9");
  EXPECT_EQ(TenthsText(250), "25.0");
  EXPECT_EQ(TenthsText(40000000000ull), "4000000000.0");
}

// Every field gets a distinct value so that the expected text shows where each one lands.
PlaybackSummary SampleSummary() {
  PlaybackSummary s;
  s.display_width = 320;
  s.display_height = 240;
  s.playback_ms = 12345;
  s.movie_rate_numerator = 30000;
  s.movie_rate_denominator = 1001;
  s.rate_numerator = 0;
  s.rate_denominator = 0;
  s.open_ms = 61000;
  s.frame_count = 300;
  s.frames_played = 2;
  s.skipped_blits = 4;
  s.sound_resyncs = 5;
  // The expected percentages are these totals over playback_ms (12345), truncated to one decimal
  // place. For example, 1234 gives 9.99, shown as 9.9, and 20000 gives 162.01, shown as 162.0, so
  // a share can go above 100.
  const uint32_t totals[kTotalCount] = {1234, 0, 12345, 5, 6172, 20000};
  for (int i = 0; i < kTotalCount; ++i) s.totals_ms[i] = totals[i];
  s.device_speed = 5000000;
  s.slowest_ms = 0;
  s.slowest_frame = 7;
  s.second_slowest_ms = 3;
  s.second_slowest_frame = 9;
  s.average_data_rate = 11;
  s.average_frame_size = 12;
  s.peak_data_rate = 13;
  s.peak_frame = 14;
  s.memory_bytes = 15;
  s.input_memory = 16;
  s.input_memory_highest = 17;
  return s;
}

// The movie rate 30000/1001 = 29.97 is shown as 29.9. A zero rate numerator reads "As fast as
// possible". 2 frames in 12.345 s give 0.16, shown as 0.1. A slowest time of 0 ms is shown as
// 1000.0 frames/sec, and 3 ms as 333.3.
TEST(PlaybackTextsTest, SummaryShowsEveryValueInItsPlace) {
  const std::string expected =
      "Video: 320 x 240 at 29.9 frames/sec\nTotal frames: 300\n\n"
      "Total frames played: 2\nFrame rate played: As fast as possible\n"
      "Frame rate obtained: 0.1 frames/sec\nSkipped frames: 0\nSkipped blits: 4\n"
      "Sound skips: 5\n\n"
      "Percentage spent decompressing video: 9.9\n"
      "Percentage spent decompressing audio: 0.0\n"
      "Percentage spent blitting: 100.0\n"
      "Percentage spent reading: 0.0\n"
      "Percentage spent reading while idle: 49.9\n"
      "Percentage spent reading in background: 162.0\n"
      "Speed of playback device: 5000000 bytes/sec\n\n"
      "Total playback time: 12 seconds\nTotal open time: 1 minute 1 second\n"
      "Slowest frame: 7 (1000.0 frames/sec)\n"
      "Second slowest frame: 9 (333.3 frames/sec)\n\n"
      "Average data rate: 11\nAverage frame size: 12\nPeak data rate: 13 bytes/sec (frame: 14)\n\n"
      "Total memory used: 15\nTotal input memory: 16\nHighest input memory used: 17\n\n"
      "Blitting style: DIB Section\nVideo mode: 1024 x 768 at 32 bits\n";
  EXPECT_EQ(SummaryText(SampleSummary(), {"DIB Section", 1024, 768, 32}), expected);
}

// When only one frame was played, the expected text has no "Second slowest frame" line between the
// slowest frame and the data rate.
TEST(PlaybackTextsTest, SummaryOfOneFrameAtAGivenRateIn64Bits) {
  PlaybackSummary s = SampleSummary();
  s.frames_played = 1;
  s.rate_numerator = 25;
  s.rate_denominator = 1;
  const std::string text = SummaryText(s, {"DIB Section", 640, 480, 16});
  EXPECT_NE(text.find("Frame rate played: 25.0 frames/sec\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Slowest frame: 7 (1000.0 frames/sec)\n\nAverage data rate"),
            std::string::npos)
      << text;

  s.frames_played = 4000000000u;  // 4e13 frame tenths: beyond 32 bits
  s.playback_ms = 1000;
  // The empty display information ({}) is still accepted here.
  EXPECT_NE(SummaryText(s, {}).find("Frame rate obtained: 4000000000.0 frames/sec\n"),
            std::string::npos);
}

// FPS is window_frames over span_ms, so 24 frames in 1000 ms give 24.0. Buf is fill over
// target_fill: 500 / 1000 = 50%. The other shares are totals over the span, truncated. Read shows
// 3%, which matches the two reading totals 10 and 20 taken together.
TEST(PlaybackTextsTest, StatisticsLineFromTheFrameWindow) {
  FrameStats stats;
  stats.frame = 57;
  stats.window_frames = 24;
  stats.span_ms = 1000;
  stats.fill = 500;
  stats.target_fill = 1000;
  const uint64_t totals[kTotalCount] = {550, 100, 33, 10, 20, 999};
  for (int i = 0; i < kTotalCount; ++i) stats.totals_ms[i] = totals[i];
  stats.data_rate = 123456;
  EXPECT_EQ(StatisticsLine(stats),
            "Fr: 57, FPS: 24.0, Buf: 50%, Vid: 55%, Aud: 10%, Blit: 3%, Read: 3%, Back: 99%, "
            "Rate: 123456");

  // 1 frame in 7 ms is 142.857 fps, truncated to 142.8. With fill and target_fill left at their
  // defaults, Buf reads 100%.
  FrameStats first;
  first.frame = 2;
  first.window_frames = 1;
  first.span_ms = 7;
  EXPECT_EQ(StatisticsLine(first),
            "Fr: 2, FPS: 142.8, Buf: 100%, Vid: 0%, Aud: 0%, Blit: 0%, Read: 0%, Back: 0%, "
            "Rate: 0");
}

}  // namespace
}  // namespace vx
