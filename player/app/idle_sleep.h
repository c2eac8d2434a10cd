// The idle loop's sleep: passes add what they can spare, and one sleep of at most 10 ms pays
// it back; oversleeping is carried as a debt of at most 100 ms.
#pragma once

#include <cstdint>

namespace vx {

class IdleSleep {
 public:
  static constexpr int64_t kLongestSleepMs = 10;
  static constexpr int64_t kLargestDebtMs = 100;

  void Add(int64_t ms) { balance_ += ms; }
  // How long to sleep now (0: not at all).
  int64_t Due() const;
  // Accounts for a sleep that really lasted `slept_ms`.
  void Slept(int64_t slept_ms);
  int64_t balance() const { return balance_; }

 private:
  int64_t balance_ = 0;
};

}  // namespace vx
