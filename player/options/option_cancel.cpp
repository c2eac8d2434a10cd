#include "player/options/option_cancel.h"

namespace vx {

namespace {

bool IsCancelAt(const OptionText& text, size_t i) {
  return text.at(i) == '/' && text.Continues(i + 1) && text.at(i + 1) == '-';
}

bool IsSwitchLetterAt(const OptionText& text, size_t i, char letter) {
  return text.at(i) == '/' && text.Continues(i + 1) && UpperLetter(text.at(i + 1)) == letter;
}

// The value of a cancelled switch starting at `i`: a quoted one up to and with its closing
// quote (or to the end of the string when none comes), an unquoted one up to the next
// blank, control character or "/".
size_t CancelledSwitchEnd(const OptionText& text, size_t i) {
  if (text.Continues(i) && text.at(i) == '"') {
    ++i;
    while (i < text.size() && text.at(i) != '"') ++i;
    return i < text.size() ? i + 1 : i;
  }
  while (text.Continues(i) && !IsBlankOrControl(text.at(i)) && text.at(i) != '/') ++i;
  return i;
}

// Removes the "/X" switches before `limit` with their values; returns where `limit` is
// afterwards. A value may run past `limit` (a quote that never closes runs to the end).
size_t RemoveEarlierSwitches(OptionText* text, size_t limit, char letter) {
  for (size_t j = 0; j < limit;) {
    if (IsSwitchLetterAt(*text, j, letter)) {
      const size_t end = CancelledSwitchEnd(*text, j + 2);
      text->Remove(j, end);
      limit = end <= limit ? limit - (end - j) : j;
    } else {
      ++j;
    }
  }
  return limit;
}

}  // namespace

void ApplyCancellations(OptionText* text) {
  for (size_t i = 0; i < text->size();) {
    if (!IsCancelAt(*text, i)) {
      ++i;
    } else if (!text->Continues(i + 2) || IsBlankOrControl(text->at(i + 2))) {
      text->Remove(i, i + 2);
    } else {
      const char letter = UpperLetter(text->at(i + 2));
      text->Remove(i, i + 3);
      i = RemoveEarlierSwitches(text, i, letter);
    }
  }
}

}  // namespace vx
