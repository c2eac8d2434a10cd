#include "player/options/option_cancel.h"

namespace vx {

namespace {

bool IsValueCharacter(unsigned char c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ';';
}

bool IsCancelAt(const OptionText& text, size_t i) {
  return text.at(i) == '/' && text.Continues(i + 1) && text.at(i + 1) == '-';
}

bool IsSwitchLetterAt(const OptionText& text, size_t i, char letter) {
  return text.at(i) == '/' && text.Continues(i + 1) && UpperLetter(text.at(i + 1)) == letter;
}

size_t CancelledSwitchEnd(const OptionText& text, size_t i) {
  while (text.Continues(i) && IsValueCharacter(text.at(i))) ++i;
  return i;
}

// Removes the "/X" switches before `limit`; returns how many characters went.
size_t RemoveEarlierSwitches(OptionText* text, size_t limit, char letter) {
  size_t removed = 0;
  for (size_t j = 0; j < limit - removed;) {
    if (IsSwitchLetterAt(*text, j, letter)) {
      const size_t end = CancelledSwitchEnd(*text, j + 2);
      text->Remove(j, end);
      removed += end - j;
    } else {
      ++j;
    }
  }
  return removed;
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
      i -= RemoveEarlierSwitches(text, i, letter);
    }
  }
}

}  // namespace vx
