#include "Stub/fscommand_dialogs_win.h"

// clang-format off
#include <windows.h>
#include <commdlg.h>
#include <shlobj.h>
// clang-format on

#include <algorithm>
#include <array>
#include <vector>

#include "Common/code_page.h"
#include "Common/com_ptr_win.h"
#include "saver/fscommand_colour.h"

namespace stub {
namespace {

// Room for a long path; the dialogs truncate nothing silently but fail when it is too small.
constexpr DWORD kPathBuffer = 32768;

// The platform's filter form: each vertical bar becomes a NUL, and the list ends in two NULs.
std::string PlatformFilter(const std::string& filter) {
  std::string list = filter;
  for (char& c : list) {
    if (c == '|') c = '\0';
  }
  list.append(2, '\0');
  return list;
}

std::string RunFileDialog(HWND owner, const TFileDialogRequest& request, DWORD extra_flags,
                          BOOL(WINAPI* run)(LPOPENFILENAMEA)) {
  std::vector<char> file(kPathBuffer, '\0');
  request.initial_file.copy(file.data(), file.size() - 1);
  const std::string filter = PlatformFilter(request.filter);
  OPENFILENAMEA dialog = {};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = request.filter.empty() ? nullptr : filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = kPathBuffer;
  dialog.lpstrTitle = request.title.empty() ? nullptr : request.title.c_str();
  dialog.lpstrDefExt =
      request.default_extension.empty() ? nullptr : request.default_extension.c_str();
  dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | extra_flags;
  if (!run(&dialog)) return "";
  return file.data();
}

// Keeps every other window of ours disabled, and critical-error boxes off, while it lives.
class ModalState {
 public:
  ModalState() : error_mode_(SetErrorMode(SEM_FAILCRITICALERRORS)) {
    EnumThreadWindows(GetCurrentThreadId(), &DisableWindow, reinterpret_cast<LPARAM>(this));
  }
  ~ModalState() {
    for (HWND window : disabled_) {
      if (IsWindow(window)) EnableWindow(window, TRUE);
    }
    SetErrorMode(error_mode_);
  }
  ModalState(const ModalState&) = delete;
  ModalState& operator=(const ModalState&) = delete;

 private:
  static BOOL CALLBACK DisableWindow(HWND window, LPARAM self) {
    if (IsWindowVisible(window) && IsWindowEnabled(window)) {
      EnableWindow(window, FALSE);
      reinterpret_cast<ModalState*>(self)->disabled_.push_back(window);
    }
    return TRUE;
  }

  UINT error_mode_;
  std::vector<HWND> disabled_;
};

// An item list from the shell's allocator, given back to it.
struct ItemList {
  ~ItemList() {
    if (items == nullptr) return;
    common::ComPtr<IMalloc> allocator;
    if (SUCCEEDED(SHGetMalloc(allocator.Put()))) allocator->Free(items);
  }
  LPITEMIDLIST items = nullptr;
};

// The folder `path` as the desktop folder names it; null when it names nothing.
void ParseFolder(const std::string& path, ItemList& folder) {
  common::ComPtr<IShellFolder> desktop;
  if (FAILED(SHGetDesktopFolder(desktop.Put()))) return;
  std::wstring name = common::AnsiToWide(path);
  ULONG eaten = 0;
  desktop->ParseDisplayName(nullptr, nullptr, name.data(), &eaten, &folder.items, nullptr);
}

}  // namespace

std::string RunOpenFileDialog(HWND owner, const TFileDialogRequest& request) {
  return RunFileDialog(owner, request, 0, &GetOpenFileNameA);
}

std::string RunSaveFileDialog(HWND owner, const TFileDialogRequest& request) {
  return RunFileDialog(owner, request, OFN_OVERWRITEPROMPT, &GetSaveFileNameA);
}

std::string SelectFolder(HWND owner, const std::string& caption, const std::string& root) {
  ItemList root_items;
  if (!root.empty()) ParseFolder(root, root_items);
  char display_name[MAX_PATH] = {};
  BROWSEINFOA browse = {};
  browse.hwndOwner = owner;
  browse.pidlRoot = root_items.items;
  browse.pszDisplayName = display_name;
  browse.lpszTitle = caption.c_str();
  browse.ulFlags = BIF_RETURNONLYFSDIRS;
  ItemList chosen;
  {
    ModalState modal;
    chosen.items = SHBrowseForFolderA(&browse);
  }
  if (chosen.items == nullptr) return "";
  char path[MAX_PATH] = {};
  if (!SHGetPathFromIDListA(chosen.items, path)) return "";
  std::string folder = path;
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  return folder;
}

std::optional<uint32_t> RunColourDialog(HWND owner, uint32_t initial) {
  std::array<COLORREF, 16> custom;
  std::copy(kCustomColours.begin(), kCustomColours.end(), custom.begin());
  CHOOSECOLORA dialog = {};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.rgbResult = initial;
  dialog.lpCustColors = custom.data();
  dialog.Flags = CC_FULLOPEN | CC_RGBINIT;
  if (!ChooseColorA(&dialog)) return std::nullopt;
  // A system colour (high byte 0x80) is resolved to the plain value it stands for.
  const COLORREF chosen = dialog.rgbResult;
  if ((chosen & 0xFF000000u) == 0x80000000u) return GetSysColor(chosen & 0xFF);
  return chosen & 0xFFFFFFu;
}

}  // namespace stub
