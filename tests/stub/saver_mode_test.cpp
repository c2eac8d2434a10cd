/*
 * Tests the command-line parsing that picks the saver's mode from its first argument and reads the
 * preview window handle.
 */
#include "saver/saver_mode.h"

#include <gtest/gtest.h>

namespace stub {
namespace {

// The mode comes from the second character of argument 1, in either case, and only when that
// argument is exactly two characters long. No argument, any other length and unknown letters all
// give configure.
TEST(SaverMode, OnlyTheSecondCharacterOfATwoCharacterFirstArgumentCounts) {
  struct Case {
    std::vector<std::string> args;
    TSaverMode mode;
  };
  const Case cases[] = {
      {{}, smConfigure},
      {{"/S"}, smRun},
      {{"/s"}, smRun},
      {{"-S"}, smRun},
      {{"xs"}, smRun},
      {{"/c"}, smConfigure},
      {{"/C"}, smConfigure},
      {{"/a"}, smPassword},
      {{"/p", "1234"}, smPreview},
      {{"/P"}, smPreview},
      {{"/x"}, smConfigure},
      {{"/c:1234"}, smConfigure},
      {{"/s1"}, smConfigure},
      {{"s"}, smConfigure},
      {{""}, smConfigure},
      {{"/", "/s"}, smConfigure},  // only argument 1 is looked at
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseSaverMode(c.args), c.mode) << (c.args.empty() ? "(none)" : c.args[0]);
  }
}

// The handle is a trimmed decimal with an optional sign. Anything else, including hex, inner
// spaces and values too large for the result, throws EConvertError with the message checked below.
TEST(SaverMode, PreviewHandleIsADecimalInteger) {
  EXPECT_EQ(ParsePreviewHandle("1234"), 1234);
  EXPECT_EQ(ParsePreviewHandle(" 65602 "), 65602);
  EXPECT_EQ(ParsePreviewHandle("+7"), 7);
  EXPECT_EQ(ParsePreviewHandle("-2"), -2);
  EXPECT_EQ(ParsePreviewHandle("0"), 0);
  for (const char* bad : {"", " ", "12ab", "0x10", "+-1", "99999999999", "1 2"}) {
    EXPECT_THROW(ParsePreviewHandle(bad), EConvertError) << bad;
  }
  try {
    ParsePreviewHandle("abc");
    FAIL();
  } catch (const EConvertError& error) {
    EXPECT_STREQ(error.what(), "'abc' is not a valid integer value");
  }
}

}  // namespace
}  // namespace stub
