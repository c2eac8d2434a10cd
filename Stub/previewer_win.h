// The preview: a child window inside the window handle given on the command line (the preview
// pane of the display settings), showing the start movie. It ignores the mouse and ends the
// process when its parent destroys it. Windows only.
#pragma once

#include <windows.h>

#include <memory>

#include "Stub/flash_control_win.h"

namespace stub {

class TScrnSvrPreviewWindow {
 public:
  // Covers `parent` from (0,0) with the parent's outer width and height.
  explicit TScrnSvrPreviewWindow(HWND parent);
  ~TScrnSvrPreviewWindow();
  TScrnSvrPreviewWindow(const TScrnSvrPreviewWindow&) = delete;
  TScrnSvrPreviewWindow& operator=(const TScrnSvrPreviewWindow&) = delete;

  HWND Handle() const { return window_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  HWND window_ = nullptr;
};

// Builds the preview from the command line (called by the main form in preview mode). Without
// a second argument nothing is built; a second argument that is not an integer raises
// EConvertError; a handle of 0, or one that names no window, ends the program at once.
void StartPreview();

// The preview's control (null when there is none); it and the window are freed by
// FreePreview, before the file storage handler goes.
TShockwaveFlash* PreviewFlash();
void FreePreview();

}  // namespace stub
