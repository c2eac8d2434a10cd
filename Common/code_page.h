// Conversions between the 8-bit texts the program keeps (the system code page; Windows-1252
// outside Windows) and Unicode. Characters the code page cannot hold become "?".
#pragma once

#include <string>
#include <string_view>

namespace common {

std::string Utf16ToAnsi(std::u16string_view text);
std::string Utf8ToAnsi(std::string_view text);
std::string AnsiToUtf8(std::string_view text);

// Text as the platform's console and file names hold it: UTF-8 outside Windows, the code page
// itself on Windows.
std::string AnsiToNative(std::string_view text);
std::string NativeToAnsi(std::string_view text);

// Portable pieces the platform files build on.
std::string Utf16ToWindows1252(std::u16string_view text);
std::u16string Windows1252ToUtf16(std::string_view text);
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

#ifdef _WIN32
// The wide strings of the Windows API. Here a character the code page cannot hold becomes
// the code page's own default character, as the system's own conversions make it. Empty
// when the conversion fails. The replacements of the hooked file functions use them: they
// may call nothing but the conversion itself and the heap.
std::wstring AnsiToWide(std::string_view text);
std::string WideToAnsi(std::wstring_view text);
#endif

}  // namespace common
