/*
 * Supplies the code-page calls outside Windows from the portable Windows-1252 and UTF-8
 * conversions, with UTF-8 as the native form.
 */
#include "Common/code_page.h"

namespace common {

std::string Utf16ToAnsi(std::u16string_view text) {
  return Utf16ToWindows1252(text);
}
std::string AnsiToUtf8(std::string_view text) {
  return Utf16ToUtf8(Windows1252ToUtf16(text));
}
std::string AnsiToNative(std::string_view text) {
  return AnsiToUtf8(text);
}
std::string NativeToAnsi(std::string_view text) {
  return Utf8ToAnsi(text);
}

}  // namespace common
