// Text splitting shared by the shell: the movie's command arguments are comma-separated fields,
// and texts handed over by the platform may carry a terminating NUL inside their buffer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace common {

// Cuts `text` at each `delimiter`, left to right, into `pieces` (cleared first). Each piece is
// trimmed of blanks and control characters at both ends; there is no quoting, so a piece never
// holds the delimiter. An empty text gives no piece; a delimiter at the very end adds no empty
// last piece, one at the very start adds an empty first piece, two in a row an empty one between.
void SplitString(std::string_view text, char delimiter, std::vector<std::string>& pieces);

// `text` up to its first NUL character (all of it when there is none).
std::string_view CutAtNul(std::string_view text);

// `text` without blanks and control characters (bytes up to the space) at both ends.
std::string_view TrimBlanks(std::string_view text);

}  // namespace common
