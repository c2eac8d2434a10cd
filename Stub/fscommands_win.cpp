/*
 * Supplies the Windows side of the FSCommand bridge: TWindowsCommandHost answers the bridge's
 * requests with the platform dialogs, the registry, the clipboard, the shell and the active Flash
 * control. DispatchFSCommand passes each command, from either control, to one bridge built on
 * first use. Dialogs are owned by the main window only while it is visible, and replies and scale
 * changes go to the preview's control in preview mode and otherwise to the main form's.
 */
#include <windows.h>

#include "Stub/application_win.h"
#include "Stub/form_stub_win.h"
#include "saver/fscommand_bridge.h"
#include "Stub/fscommand_clipboard_win.h"
#include "Stub/fscommand_dialogs_win.h"
#include "Stub/fscommands.h"
#include "Stub/previewer_win.h"
#include "Stub/registry_win.h"
#include "Stub/shell_launch_win.h"
#include "saver/stub_globals.h"

namespace stub {
namespace {

// The control that replies and scale changes go to: the preview's in the preview mode.
TShockwaveFlash* ActiveFlash() {
  // FormStub may be null before the form exists or after it is gone, which gives no control, and
  // the callers then drop the request.
  if (StubGlobals().Mode == smPreview) return PreviewFlash();
  const TFormStub* form = FormStub();
  return form != nullptr ? form->FlashControl() : nullptr;
}

// Our dialogs belong to the main form while it is on the screen.
HWND DialogOwner() {
  const HWND main = Application().MainWindow;
  // A missing or hidden main window leaves the dialog without an owner.
  return main != nullptr && IsWindowVisible(main) ? main : nullptr;
}

class TWindowsCommandHost final : public TFSCommandHost {
 public:
  std::string OpenFileDialog(const TFileDialogRequest& request) override {
    return RunOpenFileDialog(DialogOwner(), request);
  }
  std::string SaveFileDialog(const TFileDialogRequest& request) override {
    return RunSaveFileDialog(DialogOwner(), request);
  }
  std::string SelectFolder(const std::string& caption, const std::string& root) override {
    return stub::SelectFolder(DialogOwner(), caption, root);
  }
  std::optional<uint32_t> SelectColour(uint32_t initial) override {
    return RunColourDialog(DialogOwner(), initial);
  }
  bool FileExists(const std::string& path) override {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // Directories count as absent: true only for an existing entry that is not a directory.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  }

  std::string ReadStoredText(const std::string& key, const std::string& name) override {
    return Registry().ReadString(key, name);
  }
  void WriteStoredText(const std::string& key, const std::string& name,
                       const std::string& text) override {
    Registry().WriteString(key, name, text);
  }
  void DeleteStore(const std::string& key) override { Registry().DeleteKey(key); }

  std::string ClipboardText() override { return ReadClipboardText(); }
  void SetClipboardText(const std::string& text) override {
    // Unlike the dialogs, the clipboard takes the main window as owner whether it is visible or
    // not.
    WriteClipboardText(Application().MainWindow, text);
  }

  void SetScale(const std::string& mode) override {
    if (TShockwaveFlash* flash = ActiveFlash()) flash->SetScale(mode);
  }
  void SetMovieVariable(const std::string& name, const std::string& value) override {
    if (TShockwaveFlash* flash = ActiveFlash()) flash->SetVariable(name, value);
  }

  void ShellOpen(const std::string& target) override { stub::ShellOpen(target); }
  void Quit() override { Application().Terminate(); }
};

}  // namespace

void DispatchFSCommand(const std::string& command, const std::string& args) {
  // Both statics are built on the first command and reused for every later one, so the project ID
  // is read only once.
  static TWindowsCommandHost host;
  // Commands arrive only once the movie plays, long after the settings were read.
  static TFSCommandBridge bridge(host, StubGlobals().ProjectId);
  bridge.Dispatch(command, args);
}

}  // namespace stub
