// Reading the switches out of the option string: the first occurrence of a letter gives
// its value, later ones are removed unread; what is left is the file list.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "player/options/option_number.h"
#include "player/options/option_text.h"

namespace vx {

// Every switch letter, in the order of the help text, then the two without help lines.
inline constexpr char kSwitchLetters[] = "PLFTZSXYWHRCMEGKUNQJIADB#!";

struct SwitchValue {
  enum class Form { kFlag, kBare, kNumber, kFraction, kInvalid };
  Form form = Form::kFlag;
  int32_t number = 0;
  Fraction fraction;
  std::string invalid;  // for kInvalid: why the fraction shows the help text
};

struct SwitchReading {
  std::map<char, SwitchValue> values;  // by upper-case letter; absent letters are missing
  std::string remaining;
};

SwitchReading ReadSwitches(OptionText text);

}  // namespace vx
