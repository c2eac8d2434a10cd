// The time services of the runtime, replaceable so that tests can drive the clock:
// the system tick count, the high-resolution counter and sleeping.
#pragma once

#include <cstdint>

namespace vx {

class TimeSource {
 public:
  // Milliseconds since some start; wraps after 2^32.
  virtual uint32_t TickCount() = 0;
  // The high-resolution counter and its frequency; false when there is none.
  virtual bool Counter(uint64_t* count, uint64_t* frequency) = 0;
  // Gives up the processor for about `ms` milliseconds (0: only lets others run).
  virtual void Sleep(uint32_t ms) = 0;

 protected:
  ~TimeSource() = default;
};

// The system's services (one implementation per system).
TimeSource& SystemTimeSource();

// The services in use: the system's unless a test installed others (null restores
// the system's). Installing also restarts the playback clock.
TimeSource& CurrentTimeSource();
void InstallTimeSource(TimeSource* source);

}  // namespace vx
