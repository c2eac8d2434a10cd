// The help box text: header, one line per switch with its token padded to five columns,
// continuation lines, "\n" between lines and none at the end.
#include "player/options/help_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace vx {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(HelpTextTest, LaysOutEverySwitch) {
  const std::string text = HelpText();
  ASSERT_FALSE(text.empty());
  EXPECT_NE(text.back(), '\n');
  const std::vector<std::string> lines = Lines(text);
  // 20 switches of one line, /W of two, /A of three, /D of six, /B of five.
  ASSERT_EQ(lines.size(), 2u + 20 + 2 + 3 + 6 + 5);
  EXPECT_EQ(lines[0], "Vexa Video Player 1.9c");
  EXPECT_EQ(lines[1], "  SYNTAX: vexaplay <Vexa1 Vexa2 ...> [/Switches]:");
  EXPECT_EQ(lines[2], "    /P   \t- Preload the entire Vexa video into memory.");
  EXPECT_EQ(lines[3], "    /L## \t- Loop the animation (just/L for infinite).");
  EXPECT_EQ(lines[4], "    /F#.#\t- Use this frame rate (just /F for fast).");
  EXPECT_EQ(lines[10],
            "    /W#.#\t- Stretch to this width in pixels (can be slow). Use negative numbers for");
  EXPECT_EQ(lines[11],
            "         \t    scaling (i.e. for 2x, use '/w-2').  For full screen, use -1 ('/w-1').");
  EXPECT_EQ(lines[23],
            "    /I#  \t- Window style: 0=normal, 1=no caption, 2=nothing.  Add 100 for "
            "always-on-top.");
  EXPECT_EQ(lines[26],
            "         \t    6=1x height interlaced, 7=force none. Add 100 for grayscale, "
            "1000 to show alpha.");
  EXPECT_EQ(lines[27],
            "    /D## \t- Display resolution: 1=320x200, 2=320x240, 3=320x400, "
            "4=400x300, 5=480x360,");
  EXPECT_EQ(lines.back(), "         \t    10=DirectDraw RGB system memory off-screen.");
}

}  // namespace
}  // namespace vx
