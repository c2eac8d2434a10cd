/*
 * Turns the screensaver's command-line switch into a TSaverMode, and reads the preview parent
 * handle from its text.
 */
#include "saver/saver_mode.h"

#include <charconv>

namespace stub {

TSaverMode ParseSaverMode(const std::vector<std::string>& args) {
  // An empty list, or a first argument of any other length, falls back to configure mode.
  if (args.empty() || args[0].size() != 2) return smConfigure;
  switch (args[0][1]) {
    case 'S':
    case 's':
      return smRun;
    case 'P':
    case 'p':
      return smPreview;
    case 'A':
    case 'a':
      return smPassword;
    default:
      return smConfigure;
  }
}

int32_t ParsePreviewHandle(std::string_view text) {
  std::string_view digits = text;
  // Every character at or below a space, control characters included, is stripped from both ends
  // before conversion.
  while (!digits.empty() && static_cast<unsigned char>(digits.front()) <= ' ') {
    digits.remove_prefix(1);
  }
  while (!digits.empty() && static_cast<unsigned char>(digits.back()) <= ' ') {
    digits.remove_suffix(1);
  }
  // from_chars takes a leading '-' but not '+', so a plus is removed here; "+-5" is then rejected
  // by the check for '-' after it.
  const bool plus = !digits.empty() && digits.front() == '+';
  if (plus) digits.remove_prefix(1);
  int32_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Empty text, a partial parse such as "12x" and a value outside 32 bits all raise the same
  // error, which quotes the untrimmed text.
  if (digits.empty() || (plus && digits.front() == '-') || error != std::errc() ||
      end != digits.data() + digits.size()) {
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
  }
  return value;
}

}  // namespace stub
