/*
 * Keeps one process-wide millisecond clock over a replaceable time source. PlaybackClock::Now
 * anchors the tick count and high-resolution counter on its first call, then reports counter time
 * plus an offset, pulling the offset back to tick time whenever the two differ by more than
 * kDriftLimitMs, and never returns less than its previous reading. InstallTimeSource swaps the
 * source and restarts the clock under the mutex that ClockNow also holds, so readings start again
 * from 0 on the new source.
 */
#include "player/runtime/playback_clock.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace vx {
namespace {

constexpr int64_t kDriftLimitMs = 200;

std::atomic<TimeSource*> installed_source{nullptr};
std::mutex clock_mutex;
PlaybackClock library_clock;

uint64_t CounterMilliseconds(uint64_t delta, uint64_t frequency) {
  // Splits delta into whole periods and a remainder so delta*1000 cannot overflow; delta 25000 at
  // 10000 Hz gives 2*1000 + 5000*1000/10000 = 2500 ms.
  return delta / frequency * 1000 + delta % frequency * 1000 / frequency;
}

}  // namespace

uint64_t PlaybackClock::Now(TimeSource& source) {
  const uint32_t tick = source.TickCount();
  uint64_t count = 0, frequency = 0;
  const bool counter = source.Counter(&count, &frequency) && frequency != 0;
  if (!started_) {
    started_ = true;
    has_counter_ = counter;
    first_tick_ = tick;
    first_count_ = count;
    offset_ = 0;
    last_ = 0;
    return 0;
  }
  // The 32-bit unsigned subtraction gives the right elapsed ticks across a wraparound.
  const int64_t ticks = int64_t(uint32_t(tick - first_tick_));
  int64_t now = ticks;
  // If no counter was present at the first call, tick time is used from then on.
  if (has_counter_ && counter) {
    now = int64_t(CounterMilliseconds(count - first_count_, frequency)) + offset_;
    if (std::llabs(now - ticks) > kDriftLimitMs) {
      offset_ += ticks - now;
      now = ticks;
    }
  }
  if (now < int64_t(last_)) now = int64_t(last_);
  last_ = uint64_t(now);
  return last_;
}

TimeSource& CurrentTimeSource() {
  TimeSource* source = installed_source.load(std::memory_order_acquire);
  return source ? *source : SystemTimeSource();
}

void InstallTimeSource(TimeSource* source) {
  std::lock_guard<std::mutex> guard(clock_mutex);
  installed_source.store(source, std::memory_order_release);
  library_clock.Restart();
}

uint64_t ClockNow() {
  std::lock_guard<std::mutex> guard(clock_mutex);
  return library_clock.Now(CurrentTimeSource());
}

}  // namespace vx
