/*
 * Builds EOleSysError's message from the system's text for the HRESULT, trimmed of trailing line
 * breaks and spaces, or a hexadecimal fallback when the system has no text.
 */
#include "Stub/ole_error_win.h"

#include <cstdio>

namespace stub {
namespace {

std::string SystemText(HRESULT code) {
  char* buffer = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
  // When FormatMessageA fails, length is 0 and the buffer stays null, so the text is empty.
  std::string text(buffer != nullptr ? buffer : "", length);
  LocalFree(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  if (text.empty()) {
    char fallback[40];
    // e.g. code 0x80001234 with no system text gives "OLE error 80001234".
    std::snprintf(fallback, sizeof fallback, "OLE error %08lX", static_cast<unsigned long>(code));
    text = fallback;
  }
  return text;
}

}  // namespace

EOleSysError::EOleSysError(HRESULT code) : std::runtime_error(SystemText(code)), code_(code) {}

}  // namespace stub
