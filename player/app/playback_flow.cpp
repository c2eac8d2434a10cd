/*
 * Keeps the file queue, the loop counters and the pending-end and quit state. A single loop count
 * applies to passes of the list when it has several files, and to the one movie otherwise.
 */
#include "player/app/playback_flow.h"

#include <utility>

namespace vx {

PlaybackFlow::PlaybackFlow(std::vector<MovieName> files, int32_t loop_count)
    : list_(std::move(files)),
      remaining_(list_.begin(), list_.end()),
      list_loops_(list_.size() > 1 ? loop_count : 1),
      movie_loops_(list_.size() > 1 ? 1 : loop_count) {}

MovieName PlaybackFlow::TakeName() {
  // Precondition: NamesLeft(); front() on an empty deque is undefined.
  MovieName name = remaining_.front();
  remaining_.pop_front();
  return name;
}

void PlaybackFlow::MovieStarted() {
  loops_left_ = movie_loops_;
  end_of_movie_ = false;
  if (quit_ == Quit::kAfterMovie) quit_ = Quit::kNone;
}

void PlaybackFlow::ClosingImageStarted(uint64_t now_ms) {
  MovieStarted();
  loops_left_ = 0;
  closing_image_ = true;
  deadline_ms_ = now_ms + kClosingImageMs;
}

bool PlaybackFlow::LastFrameReached() {
  // A loops_left_ of 0 never counts down, so endless movies and the closing image always restart
  // at frame 1.
  if (loops_left_ == 1) {
    end_of_movie_ = true;
    return false;
  }
  if (loops_left_ > 1) --loops_left_;
  return true;
}

PlaybackFlow::After PlaybackFlow::MovieEnded() {
  if (NamesLeft()) return After::kNextName;
  // A list_loops_ of 0 repeats the list forever; n gives n passes in all.
  if (list_loops_ != 1) {
    if (list_loops_ > 1) --list_loops_;
    remaining_.assign(list_.begin(), list_.end());
    return After::kListAgain;
  }
  return After::kClosingImage;
}

bool PlaybackFlow::RequestQuit() {
  list_loops_ = 1;
  remaining_.clear();
  // During the closing image the quit is immediate; otherwise EndPending ends the current movie
  // first.
  quit_ = closing_image_ ? Quit::kNow : Quit::kAfterMovie;
  return !closing_image_;
}

bool PlaybackFlow::EndThisMovie() {
  if (closing_image_) return false;
  end_of_movie_ = true;
  return true;
}

bool PlaybackFlow::ClosingImageOver(uint64_t now_ms, bool movie_gone) const {
  return closing_image_ && (now_ms >= deadline_ms_ || movie_gone || quit_ == Quit::kNow);
}

}  // namespace vx
