// The player's course through its file list: loops of a movie and of the list, the end of a
// movie, the quit request and the closing image. The window procedure and the idle loop ask
// it what comes next; it knows nothing of windows or movies.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "player/options/file_list.h"

namespace vx {

inline constexpr uint64_t kClosingImageMs = 2250;

class PlaybackFlow {
 public:
  enum class Quit { kNone, kAfterMovie, kNow };
  enum class After { kNextName, kListAgain, kClosingImage };

  // `loop_count` 0 loops without end; with more than one file it counts passes of the list.
  PlaybackFlow(std::vector<MovieName> files, int32_t loop_count);

  bool NamesLeft() const { return !remaining_.empty(); }
  MovieName TakeName();

  // A movie (or the closing image) starts: a pending end or quit after this movie is
  // forgotten.
  void MovieStarted();
  void ClosingImageStarted(uint64_t now_ms);

  // A step found the current frame to be the last: true when the movie goes on with frame
  // 1; false when its loops are done (the movie is then ended by the idle loop).
  bool LastFrameReached();

  // Whether the idle loop goes on to a step or the end of the movie although the next frame
  // is not yet due (`waiting`): only when the movie is to end.
  bool Proceeds(bool waiting) const { return !waiting || EndPending(); }
  bool EndPending() const { return end_of_movie_ || quit_ == Quit::kAfterMovie; }

  // The movie ended: what follows. kListAgain has already restored the list.
  After MovieEnded();

  // Esc, a saver's key, closing: returns true when a summary snapshot is to be taken now.
  bool RequestQuit();
  // "." ends this movie; false (nothing done) during the closing image.
  bool EndThisMovie();

  bool ClosingImageOver(uint64_t now_ms, bool movie_gone) const;
  bool showing_closing_image() const { return closing_image_; }
  Quit quit() const { return quit_; }

 private:
  std::vector<MovieName> list_;
  std::deque<MovieName> remaining_;
  int32_t list_loops_;   // 0: endless
  int32_t movie_loops_;  // per movie; 0: endless
  int32_t loops_left_ = 0;
  bool end_of_movie_ = false;
  Quit quit_ = Quit::kNone;
  bool closing_image_ = false;
  uint64_t deadline_ms_ = 0;
};

}  // namespace vx
