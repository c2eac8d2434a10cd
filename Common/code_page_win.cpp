/*
 * Supplies the code-page calls on Windows through the system's ANSI code page. Each conversion
 * first calls the API to measure and then calls it again to fill. Failure gives an empty string.
 * Native text is the code page itself.
 */
#include <windows.h>

#include "Common/code_page.h"

namespace common {
namespace {

// `default_char` null lets the code page choose its own.
std::string WideToCodePage(std::wstring_view text, const char* default_char) {
  // This also avoids asking the API to convert zero characters.
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  const int size =
      ::WideCharToMultiByte(CP_ACP, 0, text.data(), length, nullptr, 0, default_char, nullptr);
  // A zero or negative size means the measuring call failed. The second call then fills a buffer
  // of exactly that size.
  if (size <= 0) return {};
  std::string result(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_ACP, 0, text.data(), length, result.data(), size, default_char, nullptr);
  return result;
}

}  // namespace

std::wstring AnsiToWide(std::string_view text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  const int size = ::MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
  if (size <= 0) return {};
  std::wstring result(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, text.data(), length, result.data(), size);
  return result;
}

std::string WideToAnsi(std::wstring_view text) {
  return WideToCodePage(text, nullptr);
}

std::string Utf16ToAnsi(std::u16string_view text) {
  // On Windows wchar_t is a 16-bit UTF-16 unit, so the view is reused without copying. The "?"
  // default keeps the result in line with the portable conversion.
  return WideToCodePage({reinterpret_cast<const wchar_t*>(text.data()), text.size()}, "?");
}

std::string AnsiToUtf8(std::string_view text) {
  const std::wstring wide = AnsiToWide(text);
  // The wide result is already UTF-16 and is encoded to UTF-8 by the portable code.
  return Utf16ToUtf8({reinterpret_cast<const char16_t*>(wide.data()), wide.size()});
}

std::string AnsiToNative(std::string_view text) {
  // The code page is the native form here, so bytes pass unchanged.
  return std::string(text);
}
std::string NativeToAnsi(std::string_view text) {
  return std::string(text);
}

}  // namespace common
