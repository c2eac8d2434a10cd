// Frames of a movie: reading frame n into the compressed-frame buffer, and recording
// a finished frame in the statistics.
#include <algorithm>

#include "player/runtime/movie.h"

namespace vx {
namespace movie_internal {
namespace {

// The frame must fit the buffer it is read into and lie inside the movie (and inside
// what a preload could read); anything else would overrun a buffer, so it ends the
// movie instead.
bool FrameFits(const Movie& movie, uint64_t start, uint64_t end) {
  if (end > movie.movie_end || start < movie.first_frame_offset) return false;
  if (movie.movie_bytes) return start >= movie.movie_bytes_origin && end <= movie.movie_bytes_end;
  return end - start <= movie.frame_buffer_size;
}

void NoteFrame1Read(Movie& movie) {
  const uint64_t now = Now();
  // Reaching frame 1 again more than kSoundRestartMs after the previous time asks for a sound
  // restart. The first read of frame 1 only records its time.
  if (movie.frame1_read_before && now - movie.frame1_read_time > kSoundRestartMs) {
    movie.sound_restart_pending = true;
  }
  movie.frame1_read_before = true;
  movie.frame1_read_time = now;
}

void TrackSlowestFrame(Movie& movie, uint64_t spent) {
  const uint32_t frame = movie.current_frame;
  // The two longest gaps between finished frames are kept with their frame numbers; a new longest
  // gap moves the old one to second place.
  if (spent > movie.slowest_ms) {
    movie.second_slowest_ms = movie.slowest_ms;
    movie.second_slowest_frame = movie.slowest_frame;
    movie.slowest_ms = spent;
    movie.slowest_frame = frame;
  } else if (spent > movie.second_slowest_ms) {
    movie.second_slowest_ms = spent;
    movie.second_slowest_frame = frame;
  }
}

}  // namespace

void ReadMovieFrame(Movie& movie, uint32_t n) {
  // Frame 0 is read as frame 1.
  if (n == 0) n = 1;
  if (n == 1) NoteFrame1Read(movie);
  movie.current_frame = n;
  movie.pump_frame.store(n);
  movie.needs_decode = true;
  // Each index entry is a frame's start offset, with bit 0 marking a key frame. Entry n marks the
  // end of frame n, so reading the last frame uses entry frame_count.
  const uint64_t start = movie.frame_index[n - 1] & ~1u;
  const uint64_t end = movie.frame_index[n] & ~1u;
  movie.frame_key = movie.frame_index[n - 1] & 1;
  movie.frame_length = 0;
  // An empty or reversed frame, or one that does not fit, ends the movie with frame_length left at
  // 0.
  if (end <= start || !FrameFits(movie, start, end)) {
    movie.failed = true;
    return;
  }
  movie.frame_length = uint32_t(end - start);
  // In-memory bytes are used in place, without copying.
  if (movie.movie_bytes) {
    movie.frame_data = movie.movie_bytes + (start - movie.movie_bytes_origin);
    return;
  }
  const uint32_t got = movie.source.ops->read_frame(movie.source, n, start, movie.frame_buffer,
                                                    movie.frame_length);
  movie.frame_data = movie.frame_buffer;
  // A short read also ends the movie.
  if (got < movie.frame_length) movie.failed = true;
}

void RecordFinishedFrame(Movie& movie) {
  const uint64_t now = Now();
  const MovieSource& source = movie.source;
  const uint64_t totals[kTotalCount] = {movie.video_ms.load(), movie.audio_ms.load(),
                                        movie.blit_ms,         source.file_read_ms.load(),
                                        source.idle_read_ms.load(), source.background_read_ms.load()};
  // The ring position steps backwards, wrapping, so the newest entry sits at ring_position. For
  // example, with length 2, position 0 becomes 1.
  movie.ring_position = (movie.ring_position + movie.ring_length - 1) % movie.ring_length;
  movie.rings[0][movie.ring_position] = uint32_t(now);
  for (int i = 0; i < kTotalCount; ++i) movie.rings[i + 1][movie.ring_position] = uint32_t(totals[i]);
  // Gap tracking starts with the second frame, since the first has no earlier finish.
  if (movie.frames_played > 0) TrackSlowestFrame(movie, now - movie.last_finish);
  ++movie.frames_played;
  movie.pump_allowed.store(true);
  if (movie.frames_played == 1) {
    movie.playback_start = now;
    const uint64_t frame_ms = uint64_t(1000) * movie.movie_rate_denominator /
                              std::max<uint32_t>(movie.movie_rate_numerator, 1);
    // The first frame's completion time is moved back by one frame at the movie rate. For example,
    // a rate of 25/1 gives 40 ms.
    movie.rings[0][movie.ring_position] = uint32_t(now - std::min(now, frame_ms));
    // Read time spent before the first frame played is dropped from the idle and background
    // totals.
    movie.source.idle_read_ms.store(0);
    movie.source.background_read_ms.store(0);
  }
  movie.last_finish = now;
  if (!movie.run_active) StartTimingRun(movie);
}

}  // namespace movie_internal
}  // namespace vx
