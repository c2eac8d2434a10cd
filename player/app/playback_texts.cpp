/*
 * Turns the player's measured figures into text: the multi-line playback summary and the one-line
 * live statistics. Rates and percentages are computed as integer tenths and printed by TenthsText,
 * and Ratio stops any division by zero by dividing by 1 instead. Each helper returns a temporary
 * string, and its c_str stays valid until the whole Format call that uses it has finished.
 */
#include "player/app/playback_texts.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>

namespace vx {
namespace {

// Two passes of vsnprintf: the first pass, on a copy of the arguments because a va_list can be
// used only once, just measures. The string gets one extra byte for the terminating zero that
// vsnprintf writes, and that byte is cut off afterwards. A negative length, which means a
// formatting error, yields an empty string.
std::string Format(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  va_list copy;
  va_copy(copy, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(size_t(std::max(length, 0)) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, arguments);
  va_end(arguments);
  text.resize(text.size() - 1);
  return text;
}

std::string Piece(uint64_t count, const char* unit) {
  // The plural is made by appending s: Piece(1, "second") gives "1 second" and Piece(0, "second")
  // gives "0 seconds".
  return Format("%" PRIu64 " %s%s", count, unit, count == 1 ? "" : "s");
}

// Integer division that treats a zero denominator as 1, so an empty playback time or window yields
// the numerator instead of a division by zero.
uint64_t Ratio(uint64_t numerator, uint64_t denominator) {
  return numerator / std::max<uint64_t>(denominator, 1);
}

// Tenths of a percent of the playback time.
std::string Share(uint64_t ms, uint64_t playback_ms) {
  // ms x 1000 / playback gives tenths of a percent: 250 ms out of 2000 ms gives 125, printed as
  // "12.5".
  return TenthsText(Ratio(ms * 1000, playback_ms));
}

// Tenths of frames per second of a frame that took `ms`.
std::string FrameRate(uint64_t ms) {
  // 10000 / ms gives tenths of frames per second: a 40 ms frame gives 250, printed as "25.0". A 0
  // ms frame counts as 1 ms and gives "1000.0".
  return TenthsText(10000 / std::max<uint64_t>(ms, 1));
}

std::string RatePlayed(const PlaybackSummary& s) {
  // A zero in either part of the rate is shown as unpaced playback instead of being divided by.
  if (s.rate_numerator == 0 || s.rate_denominator == 0) return "As fast as possible";
  // The numerator is widened before it is multiplied: 30000/1001 gives 300000 / 1001 = 299 tenths,
  // printed as "29.9".
  return TenthsText(uint64_t(s.rate_numerator) * 10 / s.rate_denominator) + " frames/sec";
}

std::string SecondSlowestLine(const PlaybackSummary& s) {
  // With fewer than two frames played there is no second slowest frame, so the line is left out
  // and its %s in the summary prints nothing.
  if (s.frames_played < 2) return "";
  return Format("Second slowest frame: %" PRIu64 " (%s frames/sec)\n",
                uint64_t(s.second_slowest_frame), FrameRate(s.second_slowest_ms).c_str());
}

// Whole percent of the window's time.
uint64_t WindowPercent(uint64_t ms, uint64_t span_ms) {
  // Whole percent, truncated: 330 ms of a 1000 ms window gives 33.
  return Ratio(ms * 100, span_ms);
}

}  // namespace

std::string TenthsText(uint64_t tenths) {
  // 1234 tenths prints "123.4". The remainder is a single digit, so it needs no padding.
  return Format("%" PRIu64 ".%" PRIu64, tenths / 10, tenths % 10);
}

// Only the two largest units are shown, each truncated: 3,725,000 ms gives "1 hour 2 minutes",
// dropping the 5 seconds, and 59,999 ms gives "59 seconds".
std::string DurationText(uint64_t ms) {
  constexpr uint64_t kSecond = 1000, kMinute = 60 * kSecond, kHour = 60 * kMinute;
  if (ms < kSecond) return Piece(ms, "millisecond");
  if (ms < kMinute) return Piece(ms / kSecond, "second");
  if (ms >= kHour) return Piece(ms / kHour, "hour") + " " + Piece(ms % kHour / kMinute, "minute");
  return Piece(ms / kMinute, "minute") + " " + Piece(ms % kMinute / kSecond, "second");
}

std::string SummaryText(const PlaybackSummary& s, const SummaryContext& context) {
  const uint64_t playback = s.playback_ms;
  // Movie rate in tenths: a rate of 25/1 gives 250, printed as "25.0".
  const uint64_t movie_rate =
      Ratio(uint64_t(s.movie_rate_numerator) * 10, s.movie_rate_denominator);
  // Frames per second in tenths from frames and milliseconds: 500 frames in 20,000 ms gives
  // 5,000,000 / 20,000 = 250, printed as "25.0".
  const uint64_t obtained = Ratio(uint64_t(s.frames_played) * 10000, playback);
  // The arguments must match the conversions one for one and in order. Each integer is cast to
  // uint64_t to match its PRIu64 conversion.
  return Format(
      "Video: %" PRIu64 " x %" PRIu64 " at %s frames/sec\nTotal frames: %" PRIu64
      "\n\nTotal frames played: %" PRIu64
      "\nFrame rate played: %s\nFrame rate obtained: %s "
      "frames/sec\nSkipped frames: %i\nSkipped blits: %" PRIu64 "\nSound skips: %" PRIu64
      "\n\nPercentage spent decompressing video: %s\nPercentage spent decompressing audio: "
      "%s\nPercentage spent blitting: %s\nPercentage spent reading: %s\nPercentage spent reading "
      "while idle: %s\nPercentage spent reading in background: %s\nSpeed of playback device: "
      "%" PRIu64
      " bytes/sec\n\nTotal playback time: %s\nTotal open time: %s\nSlowest frame: "
      "%" PRIu64 " (%s frames/sec)\n%s\nAverage data rate: %" PRIu64
      "\nAverage frame size: "
      "%" PRIu64 "\nPeak data rate: %" PRIu64 " bytes/sec (frame: %" PRIu64
      ")\n\nTotal memory used: %" PRIu64 "\nTotal input memory: %" PRIu64
      "\nHighest input memory used: %" PRIu64 "\n\nBlitting style: %s\nVideo mode: %" PRIu64
      " x %" PRIu64 " at %" PRIu64 " bits\n",
      uint64_t(s.display_width), uint64_t(s.display_height), TenthsText(movie_rate).c_str(),
      uint64_t(s.frame_count), uint64_t(s.frames_played), RatePlayed(s).c_str(),
      TenthsText(obtained).c_str(), 0, uint64_t(s.skipped_blits), uint64_t(s.sound_resyncs),
      Share(s.totals_ms[kTotalVideo], playback).c_str(),
      Share(s.totals_ms[kTotalAudio], playback).c_str(),
      Share(s.totals_ms[kTotalBlit], playback).c_str(),
      Share(s.totals_ms[kTotalRead], playback).c_str(),
      Share(s.totals_ms[kTotalIdleRead], playback).c_str(),
      Share(s.totals_ms[kTotalBackgroundRead], playback).c_str(), uint64_t(s.device_speed),
      DurationText(playback).c_str(), DurationText(s.open_ms).c_str(), uint64_t(s.slowest_frame),
      FrameRate(s.slowest_ms).c_str(), SecondSlowestLine(s).c_str(), uint64_t(s.average_data_rate),
      uint64_t(s.average_frame_size), uint64_t(s.peak_data_rate), uint64_t(s.peak_frame),
      uint64_t(s.memory_bytes), uint64_t(s.input_memory), uint64_t(s.input_memory_highest),
      context.style_name.c_str(), uint64_t(context.screen_width), uint64_t(context.screen_height),
      uint64_t(context.screen_bits));
}

std::string StatisticsLine(const FrameStats& stats) {
  // The window span is at least 1 ms, so the divisions below never divide by zero.
  const uint64_t span = std::max<uint64_t>(stats.span_ms, 1);
  const uint64_t fps = uint64_t(stats.window_frames) * 10000 / span;
  // Buffer fill as a rounded whole percent of the target. Adding 1 to both values avoids dividing
  // by zero and shows 0 of 0 as 100%. For example, fill 3 and target 7 give 4000 / 8 = 500 tenths,
  // then (500 + 5) / 10 = 50%.
  const uint64_t buffer =
      ((uint64_t(stats.fill) + 1) * 1000 / (uint64_t(stats.target_fill) + 1) + 5) / 10;
  const uint64_t* t = stats.totals_ms;
  // The Read column adds idle reads to foreground reads, and background reads get their own
  // column. Each %% prints a literal percent sign.
  return Format("Fr: %" PRIu64 ", FPS: %" PRIu64 ".%" PRIu64 ", Buf: %" PRIu64 "%%, Vid: %" PRIu64
                "%%, Aud: %" PRIu64 "%%, Blit: %" PRIu64 "%%, Read: %" PRIu64 "%%, Back: %" PRIu64
                "%%, Rate: %" PRIu64,
                uint64_t(stats.frame), fps / 10, fps % 10, buffer,
                WindowPercent(t[kTotalVideo], span), WindowPercent(t[kTotalAudio], span),
                WindowPercent(t[kTotalBlit], span),
                WindowPercent(t[kTotalRead] + t[kTotalIdleRead], span),
                WindowPercent(t[kTotalBackgroundRead], span), stats.data_rate);
}

}  // namespace vx
