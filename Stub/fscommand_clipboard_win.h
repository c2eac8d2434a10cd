// The clipboard as 8-bit text (CF_TEXT, the system code page). Windows only.
#pragma once

#include <windows.h>

#include <stdexcept>
#include <string>

namespace stub {

// The clipboard is held by another program.
class EClipboardError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The text on the clipboard up to its first NUL; "" when it holds no text.
std::string ReadClipboardText();
// Replaces what the clipboard holds by `text`; `owner` becomes the clipboard's owner (the
// platform refuses data from a clipboard opened without one).
void WriteClipboardText(HWND owner, const std::string& text);

}  // namespace stub
