// The values of number and fraction switches: "[-]digits" and "[-]a[.b][;c[.d]]".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "player/options/option_text.h"

namespace vx {

// A digit, or "-" and a digit, at `i`: the switch carries a value.
bool ValueStartsAt(const OptionText& text, size_t i);

struct NumberRead {
  int32_t value = 0;  // the 64-bit reading clamped to 32 bits
  size_t end = 0;
};
NumberRead ReadNumber(const OptionText& text, size_t i);

struct FractionDigits {
  bool negative = false;
  bool has_divisor = false;  // a ";" was written
  std::string whole, tenths, divisor_whole, divisor_tenths;
  size_t end = 0;
};
// Only the extent and the digits; later duplicates are dropped without evaluation.
FractionDigits ScanFraction(const OptionText& text, size_t i);

struct Fraction {
  int64_t numerator = 0;
  int64_t denominator = 1;
  bool operator==(const Fraction&) const = default;
};

struct FractionValue {
  Fraction value;
  std::string invalid;  // why the help text shows instead; empty when valid
};
FractionValue EvaluateFraction(const FractionDigits& digits);

}  // namespace vx
