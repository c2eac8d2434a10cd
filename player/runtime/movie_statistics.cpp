// The live statistics of the last second of frames, and the end-of-play summary.
// Everything is worked in 64 bits; the summary saturates at 2^31 - 1.
#include <algorithm>

#include "player/runtime/movie.h"

namespace vx {
namespace {

// Reports playback figures from the movie and its source. Ring 0 holds values whose differences
// give span_ms, and rings 1 to kTotalCount hold running totals, ring_length entries each.
// GetFrameStats takes differences across up to a second of frames and works out a data rate from
// frame-index offsets. GetPlaybackSummary copies counters and totals, saturating each one, and
// derives speeds and averages from them.
constexpr uint64_t kSaturated = 0x7FFFFFFF;

uint32_t Saturate(uint64_t value) { return uint32_t(std::min(value, kSaturated)); }

// The ring entry `back` frames before the newest.
uint32_t RingEntry(const Movie& movie, int ring, uint32_t back) {
  return movie.rings[ring][(movie.ring_position + back) % movie.ring_length];
}

uint64_t FrameOffset(const Movie& movie, uint32_t entry) { return movie.frame_index[entry] & ~1u; }

}  // namespace

void GetFrameStats(const Movie* movie, FrameStats* stats) {
  *stats = {};
  stats->frame = movie->current_frame;
  stats->rate_numerator = movie->rate_numerator;
  stats->rate_denominator = movie->rate_denominator;
  stats->target_fill = movie->source.target_fill.load();
  stats->fill = movie->source.fill.load();
  // The look-back is one less than the rounded rate, capped by the frames since frame 1 and at
  // least 1: at 30 fps, frame 100 gives 29 and frame 5 gives 4.
  const uint32_t window =
      std::max<uint32_t>(std::min(movie->rounded_rate - 1, movie->current_frame - 1), 1);
  const uint32_t d = std::min(window, movie->current_frame - std::min(movie->current_frame, 1u));
  // The data rate is the index bytes over d frames, scaled by the playback rate: 580,000 bytes
  // over 29 frames at 30/1 gives 600,000 bytes per second.
  if (d > 0 && movie->rate_numerator != 0 && movie->rate_denominator != 0) {
    const uint64_t bytes = FrameOffset(*movie, movie->current_frame) -
                           FrameOffset(*movie, movie->current_frame - d);
    stats->data_rate = bytes * movie->rate_numerator / (uint64_t(d) * movie->rate_denominator);
  }
  // The ring look-back is also capped at ring_length - 1, so it never reaches back past the oldest
  // entry still held.
  const uint32_t back = std::min(window, movie->ring_length - 1);
  const uint32_t span = RingEntry(*movie, 0, 0) - RingEntry(*movie, 0, back);
  // A span of 0 is reported as 1.
  stats->span_ms = span == 0 ? 1 : span;
  stats->window_frames = back;
  for (int i = 0; i < kTotalCount; ++i) {
    stats->totals_ms[i] = RingEntry(*movie, i + 1, 0) - RingEntry(*movie, i + 1, back);
  }
}

void GetPlaybackSummary(const Movie* movie, PlaybackSummary* summary) {
  *summary = {};
  const MovieSource& source = movie->source;
  summary->display_width = movie->display_width;
  summary->display_height = movie->display_height;
  summary->playback_ms =
      movie->frames_played ? Saturate(movie_internal::Now() - movie->playback_start) : 0;
  summary->movie_rate_numerator = movie->movie_rate_numerator;
  summary->movie_rate_denominator = movie->movie_rate_denominator;
  summary->rate_numerator = movie->rate_numerator;
  summary->rate_denominator = movie->rate_denominator;
  summary->open_ms = Saturate(movie->open_ms);
  summary->frame_count = movie->frame_count;
  summary->frames_played = Saturate(movie->frames_played);
  summary->skipped_blits = Saturate(movie->skipped_blits);
  summary->sound_resyncs = Saturate(movie->sound_resyncs);
  const uint64_t totals[kTotalCount] = {movie->video_ms.load(), movie->audio_ms.load(),
                                        movie->blit_ms,          source.file_read_ms.load(),
                                        source.idle_read_ms.load(), source.background_read_ms.load()};
  for (int i = 0; i < kTotalCount; ++i) summary->totals_ms[i] = Saturate(totals[i]);
  // Bytes read per second of file reading; the extra millisecond keeps a zero time from dividing
  // by zero.
  summary->device_speed =
      Saturate(source.bytes_read.load() * 1000 / (source.file_read_ms.load() + 1));
  summary->slowest_ms = Saturate(movie->slowest_ms);
  summary->slowest_frame = movie->slowest_frame;
  summary->second_slowest_ms = Saturate(movie->second_slowest_ms);
  summary->second_slowest_frame = movie->second_slowest_frame;
  const uint64_t frame_bytes = movie->movie_end - movie->first_frame_offset;
  // The averages use the file's own rate and the bytes from the first frame to movie_end.
  summary->average_data_rate =
      Saturate(frame_bytes * movie->movie_rate_numerator /
               (uint64_t(movie->frame_count) * movie->movie_rate_denominator));
  summary->average_frame_size = Saturate(frame_bytes / movie->frame_count);
  summary->peak_data_rate = Saturate(movie->index_summary.peak_data_rate);
  // Reported one above the frame the index summary stores.
  summary->peak_frame = movie->index_summary.peak_frame + 1;
  summary->memory_bytes = Saturate(movie->memory_bytes);
  summary->input_memory = Saturate(source.fill.load());
  summary->input_memory_highest = Saturate(source.highest_fill.load());
}

}  // namespace vx
