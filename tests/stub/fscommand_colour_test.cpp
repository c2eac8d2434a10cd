/*
 * Tests both conversions between a movie's RRGGBB text and the platform colour value, which keeps
 * red in the lowest byte. From text, any length other than six gives black, and six characters
 * that aren't all hex throw EConvertError. Back to text, only the low 24 bits count, and the
 * result is six upper-case digits with red first.
 */
#include "saver/fscommand_colour.h"

#include <gtest/gtest.h>

#include "saver/saver_mode.h"

namespace stub {
namespace {

// Platform colour values keep red in the lowest byte: 0x00BBGGRR.
TEST(FSCommandColour, MovieColourBecomesThePlatformValueWithRedAndBlueSwapped) {
  struct Case {
    std::string rrggbb;
    uint32_t platform;
  };
  // Worked example: "123456" has red 0x12, green 0x34 and blue 0x56, which pack as 0x563412 with
  // red lowest.
  const Case cases[] = {
      {"FF0000", 0x0000FF},
      {"00FF00", 0x00FF00},
      {"0000FF", 0xFF0000},
      {"123456", 0x563412},
      {"abcdef", 0xEFCDAB},
      {"aBcDeF", 0xEFCDAB},
      {"000000", 0x000000},
      {"FFFFFF", 0xFFFFFF},
      // Anything but six characters starts at black.
      {"F00", 0},
      {"", 0},
      {"FF00000", 0},
      {"12345", 0},
      {"GG", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlatformColourFromRrggbb(c.rrggbb), c.platform) << c.rrggbb;
  }
}

TEST(FSCommandColour, SixCharactersThatAreNotHexadecimalAreAConversionError) {
  // Signs, spaces and a "0x" prefix are all rejected, even though each string is six characters
  // long.
  for (const char* text : {"GG0000", "12 456", "-12345", "0x1234", "12345g"}) {
    EXPECT_THROW(PlatformColourFromRrggbb(text), EConvertError) << text;
  }
}

TEST(FSCommandColour, PlatformValueBecomesSixUpperCaseDigitsRedFirst) {
  struct Case {
    uint32_t platform;
    std::string rrggbb;
  };
  // 0x02563412 gives the same text as 0x563412, because the top byte is dropped.
  const Case cases[] = {
      {0x0000FF, "FF0000"}, {0xFF0000, "0000FF"}, {0x563412, "123456"},   {0xEFCDAB, "ABCDEF"},
      {0x000000, "000000"}, {0x00000A, "0A0000"}, {0x02563412, "123456"},  // only the 24 colour
                                                                           // bits count
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RrggbbFromPlatformColour(c.platform), c.rrggbb) << std::hex << c.platform;
  }
}

}  // namespace
}  // namespace stub
