// Screensaver shell entry: the mode from the command line, the project from the program's own
// archive, then the main form and the message loop.
#include <ole2.h>
#include <windows.h>

#include <memory>

#include "Stub/application_win.h"
#include "Stub/command_line_win.h"
#include "Stub/form_stub_win.h"
#include "Stub/project_storage_win.h"
#include "saver/saver_mode.h"
#include "saver/stub_globals.h"

namespace stub {
namespace {

// The order matters: the form's destruction still reads the settings and the registry, and
// frees the storage handler before anything else goes.
void RunScreensaver() {
  TApplication& application = Application();
  StubGlobals().Mode = ParseSaverMode(CommandLineArguments());
  if (!LoadProject()) return;
  ApplyProjectSettings();
  application.Title = StubGlobals().ProjectName;
  auto form = std::make_unique<TFormStub>();
  application.Run();
  form.reset();
}

}  // namespace
}  // namespace stub

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  const HRESULT ole = OleInitialize(nullptr);
  stub::Guarded(stub::RunScreensaver);
  // Whatever went wrong above, nothing may stay patched or hidden in the temporary folder.
  stub::Guarded(stub::FreeFileStorage);
  if (SUCCEEDED(ole)) OleUninitialize();
  return 0;
}
