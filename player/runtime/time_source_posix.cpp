/*
 * Supplies the POSIX tick count, high-resolution counter and sleep behind the TimeSource
 * interface, from one function-local instance. The tick count reads the coarse monotonic clock in
 * milliseconds, and the counter reads the monotonic clock in nanoseconds.
 */
#include <sched.h>
#include <time.h>

#include "player/runtime/time_source.h"

namespace vx {
namespace {

class PosixTimeSource final : public TimeSource {
 public:
  uint32_t TickCount() override {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    // Truncating to 32 bits is what makes the count wrap after 2^32 ms; e.g. 5000 s and 250000000
    // ns read 5000250.
    return uint32_t(uint64_t(now.tv_sec) * 1000 + uint64_t(now.tv_nsec) / 1000000);
  }
  bool Counter(uint64_t* count, uint64_t* frequency) override {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    *count = uint64_t(now.tv_sec) * 1000000000u + uint64_t(now.tv_nsec);
    *frequency = 1000000000u;
    return true;
  }
  void Sleep(uint32_t ms) override {
    if (ms == 0) {
      sched_yield();
      return;
    }
    // Whole seconds and the remaining milliseconds as nanoseconds: 1500 ms becomes 1 s and
    // 500000000 ns.
    timespec pause{time_t(ms / 1000), long(ms % 1000) * 1000000L};
    nanosleep(&pause, nullptr);
  }
};

}  // namespace

TimeSource& SystemTimeSource() {
  static PosixTimeSource source;
  return source;
}

}  // namespace vx
