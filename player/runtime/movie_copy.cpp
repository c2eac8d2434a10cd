// Copy of the current picture into the caller's pixel buffer: the skip decision, a
// little foreground reading, then the frame copy.
#include <algorithm>

#include "player/codec/pixel_format.h"
#include "player/runtime/frame_copy.h"
#include "player/runtime/movie.h"
#include "player/runtime/time_source.h"

namespace vx {

using namespace movie_internal;

namespace {

// Reading while copying, below three quarters of the wanted fill.
void ReadWhileCopying(Movie& movie, uint32_t copy_flags) {
  MovieSource& source = movie.source;
  // A fill step runs only when all of these hold: the movie is not preloaded, the source is open,
  // no chunk read is under way, the caller allowed foreground reading, and the ring holds less
  // than three quarters of its wanted fill.
  if (movie.preloaded || !movie.source_open || source.chunk_busy.load() ||
      copy_flags & kOpenNoInitialFill || source.fill.load() >= ReadAheadThreshold(movie, 3, 4)) {
    return;
  }
  // TryLock keeps the copy from waiting on the I/O thread. When the lock is held elsewhere and a
  // background reader exists, a zero sleep hands it the time slice.
  if (movie.io_lock.TryLock()) {
    source.ops->fill_step(source);
    movie.io_lock.Unlock();
  } else if (movie.background_reading) {
    CurrentTimeSource().Sleep(0);
  }
}

CopyResult Skipped(Movie& movie) {
  movie.last_copy_skipped = true;
  return CopyResult::kSkipped;
}

}  // namespace

CopyResult CopyMovieFrame(Movie* movie, uint8_t* pixels, ptrdiff_t pitch, int destination_height,
                          int width, int height, uint32_t copy_flags) {
  width = std::min<int64_t>(width, movie->display_width);
  height = std::min<int64_t>(height, movie->display_height);
  // An area clamped to nothing is reported as skipped, but last_copy_skipped is not set.
  if (width <= 0 || height <= 0) return CopyResult::kSkipped;
  // A kSkip decision already taken for this picture is honoured; a new decision is taken here only
  // while it is still kNone.
  if (movie->decision == SkipDecision::kSkip) return Skipped(*movie);
  movie->busy.store(true);
  bool late = false;
  if (SoundPlaying(*movie) && movie->rate_numerator != 0 && movie->rate_denominator != 0 &&
      !movie->paused && movie->decision == SkipDecision::kNone) {
    // The movie's last frame is never skipped, and neither is any frame when kOpenNoSkip is set.
    const bool no_skip =
        (copy_flags | movie->flags) & kOpenNoSkip || movie->picture_frame == movie->frame_count;
    TakeSkipDecision(*movie, no_skip, &late);
    if (movie->decision == SkipDecision::kSkip) {
      movie->busy.store(false);
      return Skipped(*movie);
    }
  }
  ReadWhileCopying(*movie, copy_flags);
  if (movie->frames.picture_count > 0) {
    // Alpha is shown only for movies opened with kOpenAlpha.
    if (!(movie->flags & kOpenAlpha)) copy_flags &= ~kCopyShowAlpha;
    FrameCopySource source;
    source.frames = &movie->frames;
    // The copy reads the changed-cell map that the decoder is not marking.
    source.changed = &movie->maps[1 - movie->marked_map];
    source.frame_width = movie->frame_width;
    source.frame_height = movie->frame_height;
    source.movie_flags = movie->flags;
    source.change_level = movie->picture_change_level;
    CopyFrameToBuffer(source, {pixels, pitch, destination_height}, {0, 0, width, height},
                      copy_flags & (kCopyFormatMask | kCopyShowAlpha | kCopyWhole));
    // The change level left by the copy is kept for the next copy of the same picture.
    movie->picture_change_level = source.change_level;
  }
  movie->last_copy_skipped = false;
  movie->blit_mark = Now();
  movie->blit_marked = true;
  movie->busy.store(false);
  return late ? CopyResult::kCopiedLate : CopyResult::kCopied;
}

}  // namespace vx
