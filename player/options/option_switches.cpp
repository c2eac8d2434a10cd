/*
 * Takes the switches out of the option text. ReadSwitches scans for a "/" joined to a switch
 * letter, and MatchSwitch checks whether that letter's syntax fits at the next position. A match
 * is removed from the text. The first value for a letter is kept, because emplace does not replace
 * an existing key. A "/" whose letter or value does not fit stays in the text, and whatever is
 * left is returned as the remaining text.
 */
#include "player/options/option_switches.h"

#include <cstring>

namespace vx {

namespace {

// The forms a letter accepts: a flag only, a number only, a fraction only, or either a value-less
// flag or a value.
enum class Syntax { kFlag, kNumber, kFraction, kFlagOrNumber, kFlagOrFraction };

// Letters not listed here, including "!", read as plain flags.
Syntax SyntaxOf(char letter) {
  switch (letter) {
    case 'L':
      return Syntax::kFlagOrNumber;
    case 'F':
      return Syntax::kFlagOrFraction;
    case 'W':
    case 'H':
      return Syntax::kFraction;
    case 'T':
    case 'X':
    case 'Y':
    case 'M':
    case 'E':
    case 'U':
    case 'I':
    case 'A':
    case 'D':
    case 'B':
    case '#':
      return Syntax::kNumber;
    default:
      return Syntax::kFlag;
  }
}

// The '\0' test is needed because strchr finds the terminator for '\0'. ReadSwitches passes '\0'
// when no joined character follows the "/".
bool IsSwitchLetter(char letter) {
  return letter != '\0' && std::strchr(kSwitchLetters, letter) != nullptr;
}

bool TakesFlagForm(Syntax syntax) {
  return syntax == Syntax::kFlag || syntax == Syntax::kFlagOrNumber ||
         syntax == Syntax::kFlagOrFraction;
}

// A flag ends at a cut, at the end of the text, or at any character below '0'. So "/P file"
// matches, but "/Pause" does not and is left in the text.
bool IsFlagEnd(const OptionText& text, size_t i) {
  return !text.Continues(i) || text.at(i) < '0';
}

struct Match {
  bool found = false;
  size_t end = 0;
  SwitchValue value;
};

// The switch whose value would start at `i`, if its letter's syntax matches there.
Match MatchSwitch(const OptionText& text, size_t i, Syntax syntax) {
  Match match;
  // A value is tried before the flag form, so "/L3" reads 3 while "/L " is bare.
  if (syntax != Syntax::kFlag && ValueStartsAt(text, i)) {
    match.found = true;
    if (syntax == Syntax::kNumber || syntax == Syntax::kFlagOrNumber) {
      const NumberRead number = ReadNumber(text, i);
      match.end = number.end;
      match.value.form = SwitchValue::Form::kNumber;
      match.value.number = number.value;
    } else {
      const FractionDigits digits = ScanFraction(text, i);
      match.end = digits.end;
      FractionValue fraction = EvaluateFraction(digits);
      // Only /F rejects a negative numerator. /W and /H keep negative fractions, which mean
      // multiples of the movie size or full screen.
      if (syntax == Syntax::kFlagOrFraction && fraction.value.numerator < 0) {
        fraction.invalid = "negative frame rate";
      }
      match.value.form =
          fraction.invalid.empty() ? SwitchValue::Form::kFraction : SwitchValue::Form::kInvalid;
      match.value.fraction = fraction.value;
      match.value.invalid = fraction.invalid;
    }
  } else if (TakesFlagForm(syntax) && IsFlagEnd(text, i)) {
    match.found = true;
    // A flag takes nothing past its letter, so the removal covers just "/" and the letter.
    match.end = i;
    match.value.form =
        syntax == Syntax::kFlag ? SwitchValue::Form::kFlag : SwitchValue::Form::kBare;
  }
  return match;
}

}  // namespace

SwitchReading ReadSwitches(OptionText text) {
  SwitchReading reading;
  // After a removal `i` stays put, because the text that followed the switch now starts at `i`.
  for (size_t i = 0; i < text.size();) {
    // Letters match in either case. A cut before `i + 1` gives '\0', so "/" and a letter never
    // pair across a cut.
    const char letter = text.Continues(i + 1) ? UpperLetter(text.at(i + 1)) : '\0';
    if (text.at(i) != '/' || !IsSwitchLetter(letter)) {
      ++i;
      continue;
    }
    const Match match = MatchSwitch(text, i + 2, SyntaxOf(letter));
    if (!match.found) {
      ++i;
      continue;
    }
    // A later duplicate only needs its extent, but evaluating it is harmless: its value
    // is dropped here, so an invalid one never reaches the help decision.
    reading.values.emplace(letter, match.value);
    // Removes "/", the letter and any value, and marks a cut at `i`.
    text.Remove(i, match.end);
  }
  reading.remaining = text.chars();
  return reading;
}

}  // namespace vx
