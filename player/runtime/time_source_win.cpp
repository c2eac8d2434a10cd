/*
 * Supplies the Windows tick count, performance counter and sleep behind the TimeSource interface,
 * from one function-local instance.
 */
#include <windows.h>

#include "player/runtime/time_source.h"

namespace vx {
namespace {

class WindowsTimeSource final : public TimeSource {
 public:
  uint32_t TickCount() override { return GetTickCount(); }
  bool Counter(uint64_t* count, uint64_t* frequency) override {
    LARGE_INTEGER value, rate;
    // A zero frequency is reported as no counter, so whenever this returns true the frequency is
    // nonzero.
    if (!QueryPerformanceFrequency(&rate) || rate.QuadPart == 0 || !QueryPerformanceCounter(&value)) {
      return false;
    }
    *count = uint64_t(value.QuadPart);
    *frequency = uint64_t(rate.QuadPart);
    return true;
  }
  // A zero argument gives up the rest of the time slice.
  void Sleep(uint32_t ms) override { ::Sleep(ms); }
};

}  // namespace

TimeSource& SystemTimeSource() {
  static WindowsTimeSource source;
  return source;
}

}  // namespace vx
