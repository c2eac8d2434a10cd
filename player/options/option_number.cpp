/*
 * Reads numeric option values. ReadNumber gives a signed integer clamped to 32 bits, and
 * ScanFraction only collects the digit strings of whole.tenths with an optional ;-divisor.
 * EvaluateFraction turns those strings into a fraction in lowest terms or an error message.
 */
#include "player/options/option_number.h"

#include <cstdint>
#include <limits>
#include <numeric>

namespace vx {

namespace {

constexpr size_t kMostFractionDigits = 9;

bool IsDigit(unsigned char c) {
  return c >= '0' && c <= '9';
}

bool DigitAt(const OptionText& text, size_t i) {
  return text.Continues(i) && IsDigit(text.at(i));
}

size_t SkipDigits(const OptionText& text, size_t i, std::string* digits) {
  while (DigitAt(text, i)) digits->push_back(static_cast<char>(text.at(i++)));
  return i;
}

// The digits of one part with `tenths` after its point, as numerator / 10^len(tenths).
// Both parts have at most nine digits, so the numerator stays below 10^18.
Fraction PartValue(const std::string& whole, const std::string& tenths) {
  // Example: 12.50 gives 1250/100, reduced by 50 to 25/2; empty strings give 0/1, as gcd(0, 1) is
  // 1.
  Fraction part{0, 1};
  for (char c : whole) part.numerator = part.numerator * 10 + (c - '0');
  for (char c : tenths) {
    part.numerator = part.numerator * 10 + (c - '0');
    part.denominator *= 10;
  }
  const int64_t divisor = std::gcd(part.numerator, part.denominator);
  return {part.numerator / divisor, part.denominator / divisor};
}

}  // namespace

bool ValueStartsAt(const OptionText& text, size_t i) {
  if (DigitAt(text, i)) return true;
  return text.Continues(i) && text.at(i) == '-' && DigitAt(text, i + 1);
}

NumberRead ReadNumber(const OptionText& text, size_t i) {
  // A lone '-' reads as 0, with the index past the sign.
  const bool negative = text.at(i) == '-';
  if (negative) ++i;
  int64_t magnitude = 0;
  for (; DigitAt(text, i); ++i) {
    const int digit = text.at(i) - '0';
    if (magnitude > (std::numeric_limits<int64_t>::max() - digit) / 10) {
      magnitude = std::numeric_limits<int64_t>::max();
    } else {
      magnitude = magnitude * 10 + digit;
    }
  }
  // The negative limit is 2147483648, so -2147483648 reads exactly; -9999999999 gives INT32_MIN
  // and 9999999999 gives INT32_MAX.
  const int64_t limit = negative ? -int64_t{std::numeric_limits<int32_t>::min()}
                                 : int64_t{std::numeric_limits<int32_t>::max()};
  const int64_t clamped = magnitude > limit ? limit : magnitude;
  return {static_cast<int32_t>(negative ? -clamped : clamped), i};
}

// Example: -1.5;2 gives the sign, whole 1, tenths 5 and divisor 2. A point or ';' with no digits
// after it still counts, so 3; has a divisor with no digits.
FractionDigits ScanFraction(const OptionText& text, size_t i) {
  FractionDigits digits;
  digits.negative = text.at(i) == '-';
  if (digits.negative) ++i;
  i = SkipDigits(text, i, &digits.whole);
  if (text.Continues(i) && text.at(i) == '.') i = SkipDigits(text, i + 1, &digits.tenths);
  if (text.Continues(i) && text.at(i) == ';') {
    digits.has_divisor = true;
    i = SkipDigits(text, i + 1, &digits.divisor_whole);
    if (text.Continues(i) && text.at(i) == '.') {
      i = SkipDigits(text, i + 1, &digits.divisor_tenths);
    }
  }
  digits.end = i;
  return digits;
}

FractionValue EvaluateFraction(const FractionDigits& digits) {
  for (const std::string* part :
       {&digits.whole, &digits.tenths, &digits.divisor_whole, &digits.divisor_tenths}) {
    // Checked first, as PartValue relies on at most nine digits per part to stay below 10^18.
    if (part->size() > kMostFractionDigits) return {{}, "more than 9 digits in a part"};
  }
  const Fraction top = PartValue(digits.whole, digits.tenths);
  const Fraction bottom =
      digits.has_divisor ? PartValue(digits.divisor_whole, digits.divisor_tenths) : Fraction{1, 1};
  // An absent divisor is 1/1, but an empty or zero one is refused, as in 3;.
  if (bottom.numerator == 0) return {{}, "zero denominator"};
  // Zero gives 0/1 with no sign.
  if (top.numerator == 0) return {{0, 1}, ""};
  // Each part is in lowest terms, so cancelling across leaves the quotient in lowest terms.
  const int64_t across_top = std::gcd(top.numerator, bottom.numerator);
  // Example: 1.5;2.25 is 3/2 over 9/4; the gcds 3 and 2 give 1x2 over 1x3, that is 2/3.
  const int64_t across_bottom = std::gcd(top.denominator, bottom.denominator);
  int64_t numerator = 0;
  int64_t denominator = 0;
  const bool overflow = __builtin_mul_overflow(top.numerator / across_top,
                                               bottom.denominator / across_bottom, &numerator) ||
                        __builtin_mul_overflow(top.denominator / across_bottom,
                                               bottom.numerator / across_top, &denominator);
  constexpr int64_t kLargest = std::numeric_limits<int32_t>::max();
  // Both the overflow checks and the 32-bit bound apply: 999999999;0.1 gives 9999999990/1 and is
  // refused.
  if (overflow || numerator > kLargest || denominator > kLargest) {
    return {{}, "value beyond 32 bits"};
  }
  return {{digits.negative ? -numerator : numerator, denominator}, ""};
}

}  // namespace vx
