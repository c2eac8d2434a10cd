/*
 * Holds the text helpers behind SplitString: trimming of blanks and control bytes, cutting at
 * delimiters, and cutting at a NUL.
 */
#include "Common/str_tools.h"

namespace common {
namespace {

bool IsBlank(char c) {
  // Casting to unsigned keeps bytes of 0x80 and above from counting as blank.
  return static_cast<unsigned char>(c) <= ' ';
}

}  // namespace

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

void SplitString(std::string_view text, char delimiter, std::vector<std::string>& pieces) {
  pieces.clear();
  for (std::size_t cut = text.find(delimiter); cut != std::string_view::npos;
       cut = text.find(delimiter)) {
    pieces.emplace_back(TrimBlanks(text.substr(0, cut)));
    // Skipping past the delimiter: "a,,b" gives "a", then "", then "b" from the tail.
    text.remove_prefix(cut + 1);
  }
  // What follows the last delimiter counts only when something is there, blanks included.
  if (!text.empty()) pieces.emplace_back(TrimBlanks(text));
}

std::string_view CutAtNul(std::string_view text) {
  // When there is no NUL, find gives npos and substr keeps the whole text.
  return text.substr(0, text.find('\0'));
}

}  // namespace common
