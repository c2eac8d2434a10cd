#include "Common/str_tools.h"

#include <gtest/gtest.h>

namespace common {
namespace {

using Pieces = std::vector<std::string>;

TEST(SplitString, CutsAtEveryCommaTrimsEachPieceAndDropsOnlyAnEmptyLastOne) {
  struct Case {
    std::string text;
    Pieces pieces;
  };
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a,b", {"a", "b"}},
      {"a,b,", {"a", "b"}},      // a comma at the very end adds nothing
      {"a,,b", {"a", "", "b"}},  // two in a row hold an empty piece
      {",a", {"", "a"}},         // one at the very start adds an empty first piece
      {",", {""}},
      {"a,,", {"a", ""}},
      {" a , b ", {"a", "b"}},
      {"x, y z ,w", {"x", "y z", "w"}},  // inner blanks stay
      {"a,\t\r\n,b", {"a", "", "b"}},    // control characters are trimmed like blanks
      {std::string("\x01q\x1f,\x7fr"), {"q", "\x7fr"}},
      {"a, ", {"a", ""}},           // something (a blank) follows the last comma
      {"\"a,b\"", {"\"a", "b\""}},  // no quoting
      {"C:\\dir\\file.txt,Text files|*.txt", {"C:\\dir\\file.txt", "Text files|*.txt"}},
  };
  for (const Case& c : cases) {
    Pieces pieces = {"left over"};
    SplitString(c.text, ',', pieces);
    EXPECT_EQ(pieces, c.pieces) << "text: \"" << c.text << "\"";
  }
}

TEST(SplitString, UsesTheGivenDelimiterOnly) {
  Pieces pieces;
  SplitString("a,b;c", ';', pieces);
  EXPECT_EQ(pieces, (Pieces{"a,b", "c"}));
}

TEST(CutAtNul, KeepsTheTextBeforeTheFirstNul) {
  using namespace std::string_view_literals;
  EXPECT_EQ(CutAtNul("abc"sv), "abc");
  EXPECT_EQ(CutAtNul("ab\0cd\0"sv), "ab");
  EXPECT_EQ(CutAtNul("\0x"sv), "");
  EXPECT_EQ(CutAtNul(""sv), "");
}

}  // namespace
}  // namespace common
