// The playback clock of a movie: timing runs, due times, Wait, the skip decision,
// Next with its sound resync, and Pause.
#include <algorithm>

#include "player/runtime/movie.h"
#include "player/runtime/playback_clock.h"

namespace vx {
namespace movie_internal {
namespace {

constexpr uint32_t kResyncFillNumerator = 29;
constexpr uint32_t kResyncFillDenominator = 32;
constexpr uint32_t kLockWaitMs = 1000;

bool RateKnown(const Movie& movie) {
  return movie.rate_numerator != 0 && movie.rate_denominator != 0;
}

// Milliseconds of `frames` frames at the playback rate, without overflow.
uint64_t FramesToMs(const Movie& movie, uint64_t frames) {
  const uint64_t scaled = frames * 1000;
  const uint64_t whole = scaled / movie.rate_numerator;
  const uint64_t part = scaled % movie.rate_numerator;
  return whole * movie.rate_denominator + part * movie.rate_denominator / movie.rate_numerator;
}

uint64_t DueTime(const Movie& movie) {
  if (!RateKnown(movie)) return movie.base_time;
  const uint64_t frames = movie.frames_played - std::min(movie.frames_played, movie.base_frame);
  const uint64_t speed = movie.track_count > 0 ? movie.tracks[0].speed_factor : 0x10000;
  const uint64_t ms = FramesToMs(movie, frames);
  return movie.base_time + ms / 0x10000 * speed + ms % 0x10000 * speed / 0x10000;
}

// Takes the I/O lock and the sound lock, whichever comes free first, then the other.
void LockBoth(Movie& movie) {
  RecursiveMutex* locks[2] = {&movie.io_lock, &movie.sound_lock};
  int first;
  while ((first = LockAny(locks, 2, kLockWaitMs)) < 0) {
  }
  locks[1 - first]->Lock();
}

// Brings the sound back in step: devices off (rings emptied and primed), the read
// buffer refilled, the clock restarted, devices on.
void Resync(Movie& movie) {
  ++movie.sound_resyncs;
  movie.late_resync = false;
  LockBoth(movie);
  SwitchSound(movie, false);
  if (movie.source_open) {
    MovieSource& source = movie.source;
    while (uint64_t(source.fill.load()) * kResyncFillDenominator <
               uint64_t(source.target_fill.load()) * kResyncFillNumerator &&
           source.ops->fill_step(source) > 0) {
    }
  }
  StartTimingRun(movie);
  SwitchSound(movie, true);
  movie.sound_lock.Unlock();
  movie.io_lock.Unlock();
}

// Whether a track ran dry where that matters; every track's flag is read and cleared.
bool SoundRanDry(Movie& movie) {
  bool dry = false;
  for (uint32_t i = 0; i < movie.track_count; ++i) {
    SoundTrack& track = movie.tracks[i];
    if (track.ran_dry.exchange(false) && movie.current_frame > 1 &&
        movie.current_frame < track.tail_frame) {
      dry = true;
    }
  }
  return dry;
}

}  // namespace

uint64_t Now() { return ClockNow(); }

void StartTimingRun(Movie& movie) {
  movie.run_active = true;
  movie.base_time = Now();
  movie.base_frame = movie.frames_played > 0 ? movie.frames_played - 1 : 0;
}

void AccountBlitTime(Movie& movie) {
  if (!movie.blit_marked) return;
  movie.blit_ms += Now() - movie.blit_mark;
  movie.blit_marked = false;
}

// With the rate unknown (as fast as possible) nothing is ever late.
void TakeSkipDecision(Movie& movie, bool no_skip_form, bool* late) {
  if (late) *late = false;
  if (movie.decision != SkipDecision::kNone) return;
  movie.decision = SkipDecision::kDecode;
  if (!RateKnown(movie)) return;
  const int64_t lateness = int64_t(Now()) - int64_t(DueTime(movie));
  if (lateness < 0 || lateness <= int64_t(movie.frame_limit_ms)) return;
  if (!SoundPlaying(movie)) {
    StartTimingRun(movie);  // video alone slows down instead of skipping
    return;
  }
  if (lateness > int64_t(kLateResyncMs)) movie.late_resync = true;
  if (late) *late = true;
  if (movie.late_count == kMaxLateSkips) {
    movie.late_count = 0;
    return;
  }
  ++movie.late_count;
  if (no_skip_form) return;
  movie.decision = SkipDecision::kSkip;
  ++movie.skipped_blits;
}

uint64_t ReadAheadThreshold(const Movie& movie, uint32_t numerator, uint32_t denominator) {
  const uint64_t target = std::min<uint64_t>(movie.index_summary.peak_data_rate,
                                             movie.source.target_fill.load());
  return target * numerator / denominator;
}

}  // namespace movie_internal

using namespace movie_internal;

bool MovieWait(Movie* movie) {
  if (!movie) return false;
  // The player asks again as soon as it has blitted the copied frame: the blit ends here,
  // not at the next frame, which would count the whole wait between frames as blitting.
  AccountBlitTime(*movie);
  if ((movie->frames_played == 0 && !movie->paused) || MovieFailed(movie)) return false;
  PumpSound(*movie);
  if (!movie->paused && (!SoundPlaying(*movie) || SoundTiming(*movie))) {
    if (!RateKnown(*movie)) return false;
    if (!movie->run_active) StartTimingRun(*movie);
    if (Now() >= DueTime(*movie)) return false;
  }
  if (movie->preloaded || !movie->source_open) return true;
  if (movie->background_reading &&
      movie->source.fill.load() >= ReadAheadThreshold(*movie, 1, 2)) {
    return true;
  }
  if (movie->io_lock.TryLock()) {
    movie->source.ops->fill_step(movie->source);
    movie->io_lock.Unlock();
  }
  return true;
}

void MovieNext(Movie* movie) {
  movie->busy.store(true);
  if (movie->decision == SkipDecision::kNone) {
    TakeSkipDecision(*movie, movie->flags & kOpenNoSkip, nullptr);
  }
  const bool dry = SoundRanDry(*movie);
  if (movie->late_resync || dry) Resync(*movie);
  PumpSound(*movie);
  AccountBlitTime(*movie);
  ReadMovieFrame(*movie, movie->current_frame >= movie->frame_count ? 1 : movie->current_frame + 1);
  movie->busy.store(false);
}

bool MoviePause(Movie* movie, bool pause) {
  if (movie->paused == pause) return pause;
  AccountBlitTime(*movie);
  movie->paused = pause;
  PauseSound(*movie, pause);
  if (pause) {
    if (movie->run_active) movie->pause_elapsed = Now() - movie->base_time;
  } else if (movie->run_active) {
    movie->base_time = Now() - movie->pause_elapsed;
  } else {
    StartTimingRun(*movie);
  }
  return pause;
}

}  // namespace vx
