/*
 * Decides whether the player runs as a screen saver, from a module name that ends in "SCR" in any
 * case. It then reads the mode from the letter after the first "/" or "-" in the arguments: C
 * configures, S runs, P takes the number that follows as the preview handle, and A exits. Any
 * other letter, or no mark at all, keeps the default run mode.
 */
#include "player/options/screensaver_argument.h"

#include <cstdint>

#include "player/options/command_line.h"
#include "player/options/option_text.h"

namespace vx {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The first run of digits at or after `i`; 0 when there is none.
uint32_t FirstNumberFrom(const std::string& text, size_t i) {
  while (i < text.size() && !IsDigit(text[i])) ++i;
  uint64_t value = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    value = value * 10 + (text[i] - '0');
    // Long digit runs stick at UINT32_MAX instead of wrapping.
    if (value > UINT32_MAX) value = UINT32_MAX;
  }
  return static_cast<uint32_t>(value);
}

}  // namespace

bool IsScreensaverModule(const std::string& module_name) {
  std::string name = module_name;
  // A closing quote of a quoted module name is dropped before the ending is compared.
  if (!name.empty() && name.back() == '"') name.pop_back();
  if (name.size() < 3) return false;
  std::string ending;
  for (size_t i = name.size() - 3; i < name.size(); ++i) {
    ending += UpperLetter(static_cast<unsigned char>(name[i]));
  }
  return ending == "SCR";
}

SaverArgument ReadSaverArgument(const std::string& command_line) {
  SaverArgument argument;
  const size_t mark = command_line.find_first_of("/-", ArgumentsStart(command_line));
  if (mark == std::string::npos || mark + 1 >= command_line.size()) return argument;
  switch (UpperLetter(static_cast<unsigned char>(command_line[mark + 1]))) {
    case 'C':
      argument.mode = kSaverConfigure;
      break;
    case 'S':
      argument.mode = kSaverRunS;
      break;
    case 'P':
      // "/p 1234" and "/p:1234" both give 1234. "/p" with no digits gives 0 and exits.
      argument.mode = FirstNumberFrom(command_line, mark + 2);
      argument.exits_at_once = argument.mode == 0;
      break;
    case 'A':
      argument.exits_at_once = true;
      break;
  }
  return argument;
}

}  // namespace vx
