// A clock that moves only when a test moves it (or when the runtime sleeps, by the
// time asked, at least 1 ms), installed for the lifetime of the object.
#pragma once

#include <atomic>
#include <cstdint>

#include "player/runtime/time_source.h"

namespace vx {

class FakeTime final : public TimeSource {
 public:
  FakeTime() { InstallTimeSource(this); }
  ~FakeTime() { InstallTimeSource(nullptr); }

  void Advance(uint64_t ms) { ms_.fetch_add(ms); }
  uint64_t ms() const { return ms_.load(); }

  uint32_t TickCount() override { return uint32_t(ms_.load() + tick_offset_); }
  bool Counter(uint64_t* count, uint64_t* frequency) override {
    *count = (ms_.load() + counter_offset_.load()) * 1000;
    *frequency = 1000000;
    return counter_;
  }
  void Sleep(uint32_t ms) override { Advance(ms == 0 ? 1 : ms); }

  // The tick count starts this far into its range (to watch it wrap).
  void set_tick_offset(uint32_t offset) { tick_offset_ = offset; }
  // Moves the counter against the tick count.
  void SkewCounter(int64_t ms) { counter_offset_.fetch_add(uint64_t(ms)); }
  void set_counter(bool present) { counter_ = present; }

 private:
  std::atomic<uint64_t> ms_{1000};
  std::atomic<uint64_t> counter_offset_{0};
  uint32_t tick_offset_ = 0;
  bool counter_ = true;
};

}  // namespace vx
