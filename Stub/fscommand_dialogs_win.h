// The dialogs the movie can ask for: open and save file, folder browser, colour. Each is modal
// to `owner` (none: no owner) and returns after it closed. Windows only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "saver/fscommand_bridge.h"

namespace stub {

// The chosen full path, or "" when cancelled.
std::string RunOpenFileDialog(HWND owner, const TFileDialogRequest& request);
// As above, and asks before an existing file is chosen.
std::string RunSaveFileDialog(HWND owner, const TFileDialogRequest& request);

// The shell's folder browser: only file-system folders, below `root` when it is not empty. The
// chosen folder with a trailing backslash, or "" when cancelled.
std::string SelectFolder(HWND owner, const std::string& caption, const std::string& root);

// The full colour dialog with our 16 custom colours; platform colour values.
std::optional<uint32_t> RunColourDialog(HWND owner, uint32_t initial);

}  // namespace stub
