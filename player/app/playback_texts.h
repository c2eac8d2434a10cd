// The player's texts made of numbers: the live statistics line and the playback summary.
// Every value is widened to 64 bits before it is multiplied.
#pragma once

#include <cstdint>
#include <string>

#include "player/runtime/movie.h"

namespace vx {

inline constexpr char kSummaryCaption[] = "Vexa Playback Summary";
// The widest line the statistics can show; its width (plus 8 pixels) sizes the line.
inline constexpr char kStatisticsSample[] =
    "Fre: 2000, FPS: 100.0, Buf: 100%, Vid: 55%, Aud: 55%, Blit: 55%, Read: 55%, Back: 55%, "
    "Rate: 1000000";

// v / 10 "." v mod 10, for rates and percentages kept in tenths.
std::string TenthsText(uint64_t tenths);

// "0 milliseconds", "1 second", "1 minute 0 seconds", "2 hours 1 minute": the largest
// pieces that fit, truncated.
std::string DurationText(uint64_t ms);

// What the summary shows besides the movie's own figures.
struct SummaryContext {
  std::string style_name;  // the display buffer that was actually created
  uint32_t screen_width = 0, screen_height = 0, screen_bits = 0;
};

std::string SummaryText(const PlaybackSummary& summary, const SummaryContext& context);

std::string StatisticsLine(const FrameStats& stats);

}  // namespace vx
