/*
 * balance_ counts milliseconds: positive is sleep still owed, negative is oversleep carried as
 * debt.
 */
#include "player/app/idle_sleep.h"

#include <algorithm>

namespace vx {

int64_t IdleSleep::Due() const {
  return balance_ > 0 ? std::min(balance_, kLongestSleepMs) : 0;
}

void IdleSleep::Slept(int64_t slept_ms) {
  balance_ = std::max(balance_ - slept_ms, -kLargestDebtMs);
}

}  // namespace vx
