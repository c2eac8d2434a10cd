#include "Stub/fscommand_clipboard_win.h"

#include <windows.h>

#include <cstring>

#include "Common/str_tools.h"

namespace stub {
namespace {

class OpenedClipboard {
 public:
  explicit OpenedClipboard(HWND owner) {
    if (!OpenClipboard(owner)) throw EClipboardError("Cannot open clipboard");
  }
  ~OpenedClipboard() { CloseClipboard(); }
  OpenedClipboard(const OpenedClipboard&) = delete;
  OpenedClipboard& operator=(const OpenedClipboard&) = delete;
};

}  // namespace

std::string ReadClipboardText() {
  OpenedClipboard clipboard(nullptr);
  HANDLE data = GetClipboardData(CF_TEXT);
  if (data == nullptr) return "";
  const auto* text = static_cast<const char*>(GlobalLock(data));
  if (text == nullptr) return "";
  // The block may be larger than the text, and need not hold a NUL at all within its size.
  const std::string result(common::CutAtNul(std::string_view(text, GlobalSize(data))));
  GlobalUnlock(data);
  return result;
}

void WriteClipboardText(HWND owner, const std::string& text) {
  OpenedClipboard clipboard(owner);
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, text.size() + 1);
  if (block == nullptr) return;
  auto* target = static_cast<char*>(GlobalLock(block));
  std::memcpy(target, text.c_str(), text.size() + 1);
  GlobalUnlock(block);
  // The clipboard owns the block once it took it.
  if (SetClipboardData(CF_TEXT, block) == nullptr) GlobalFree(block);
}

}  // namespace stub
