// The x87 unit keeps float intermediates at 64-bit precision and rounds them to float only
// where the compiler happens to store them, so the same expression gives other floats than
// SSE, which rounds every operation: decoded samples would then differ by one now and then
// between the 32-bit build and the 64-bit one. While a SinglePrecisionRounding lives, the
// x87 unit rounds every result to a 24-bit mantissa, which is SSE's float result for every
// +, -, x and / (its wider exponent only matters near float's range ends, far from any
// audio value). Where floats are SSE's already it does nothing.
// Double arithmetic under it is rounded to float as well: compute no tables in its scope.
#pragma once

#include <cstdint>

namespace vx {

class SinglePrecisionRounding {
 public:
#if __FLT_EVAL_METHOD__ == 2
  // The "memory" clobbers keep the float loads and stores inside the guarded span.
  SinglePrecisionRounding() {
    __asm__ volatile("fnstcw %0" : "=m"(saved_control_) : : "memory");
    const uint16_t single = saved_control_ & ~kPrecisionControl;
    __asm__ volatile("fldcw %0" : : "m"(single) : "memory");
  }
  ~SinglePrecisionRounding() {
    __asm__ volatile("fldcw %0" : : "m"(saved_control_) : "memory");
  }
#else
  SinglePrecisionRounding() {}  // user-provided, so that a guard is no unused variable
#endif
  SinglePrecisionRounding(const SinglePrecisionRounding&) = delete;
  SinglePrecisionRounding& operator=(const SinglePrecisionRounding&) = delete;

#if __FLT_EVAL_METHOD__ == 2
 private:
  // Control word bits 8-9; 00 selects the 24-bit mantissa.
  static constexpr uint16_t kPrecisionControl = 0x300;
  uint16_t saved_control_;
#endif
};

}  // namespace vx
