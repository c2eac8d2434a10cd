/*
 * Converts between the movie's RRGGBB text and the platform's 0x00BBGGRR value by swapping the
 * outer digit pairs, then parsing or printing hexadecimal. Example: "FF8000" becomes "0080FF",
 * which parses to 0x0080FF.
 */
#include "saver/fscommand_colour.h"

#include <cstdio>

#include "saver/saver_mode.h"

namespace stub {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The first and last digit pairs trade places: RRGGBB <-> BBGGRR.
std::string SwapOuterPairs(std::string digits) {
  std::swap(digits[0], digits[4]);
  std::swap(digits[1], digits[5]);
  return digits;
}

}  // namespace

uint32_t PlatformColourFromRrggbb(std::string_view text) {
  // A wrong length gives black without raising.
  if (text.size() != 6) return 0;
  const std::string digits = SwapOuterPairs(std::string(text));
  uint32_t colour = 0;
  for (const char c : digits) {
    const int digit = HexDigit(c);
    if (digit < 0) throw EConvertError("'" + std::string(text) + "' is not a valid colour value");
    colour = colour << 4 | static_cast<uint32_t>(digit);
  }
  return colour;
}

std::string RrggbbFromPlatformColour(uint32_t colour) {
  char digits[8];
  // The mask keeps the value within six digits, and "%6.6X" pads with zeros: 0x0080FF prints
  // "0080FF", which swaps to "FF8000".
  std::snprintf(digits, sizeof digits, "%6.6X", colour & 0xFFFFFFu);
  return SwapOuterPairs(digits);
}

}  // namespace stub
