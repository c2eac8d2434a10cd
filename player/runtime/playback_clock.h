// The runtime's millisecond clock: the high-resolution counter, corrected against the
// tick count whenever the two drift more than 200 ms apart, never going backwards.
// Everything works on elapsed values, so neither the tick count wrapping after 49.7
// days nor the counter's size can stop it.
#pragma once

#include <cstdint>

#include "player/runtime/time_source.h"

namespace vx {

class PlaybackClock {
 public:
  // Milliseconds since the first call (which reads 0).
  uint64_t Now(TimeSource& source);
  // The next call starts again at 0.
  void Restart() { started_ = false; }

 private:
  bool started_ = false;
  bool has_counter_ = false;
  uint32_t first_tick_ = 0;
  uint64_t first_count_ = 0;
  int64_t offset_ = 0;  // added to the counter's elapsed time
  uint64_t last_ = 0;
};

// The library-wide clock over CurrentTimeSource(); safe from any thread.
uint64_t ClockNow();

}  // namespace vx
