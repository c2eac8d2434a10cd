/*
 * Skips the program name and the blanks and control characters after it. An unclosed leading quote
 * makes the whole line the name, so the arguments start at its end.
 */
#include "player/options/command_line.h"

#include "player/options/option_text.h"

namespace vx {

size_t ArgumentsStart(const std::string& command_line) {
  const auto at = [&](size_t i) { return static_cast<unsigned char>(command_line[i]); };
  size_t i = 0;
  if (!command_line.empty() && command_line[0] == '"') {
    const size_t close = command_line.find('"', 1);
    i = close == std::string::npos ? command_line.size() : close + 1;
  } else {
    while (i < command_line.size() && !IsBlankOrControl(at(i))) ++i;
  }
  while (i < command_line.size() && IsBlankOrControl(at(i))) ++i;
  return i;
}

}  // namespace vx
