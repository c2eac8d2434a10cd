/*
 * ShellOpen and RunAndWait both go through Launch, which fills SHELLEXECUTEINFOA and returns the
 * started process handle or null. ShellOpen closes that handle at once. RunAndWait keeps it and
 * waits on it while pumping the application's messages.
 */
#include "Stub/shell_launch_win.h"

// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include "Stub/application_win.h"

namespace stub {
namespace {

HANDLE Launch(const std::string& file, const char* parameters, int show_command, ULONG mask) {
  SHELLEXECUTEINFOA info = {};
  info.cbSize = sizeof info;
  info.fMask = mask;
  info.lpFile = file.c_str();
  info.lpParameters = parameters;
  info.nShow = show_command;
  if (!ShellExecuteExA(&info)) return nullptr;
  // Even after a successful call, hProcess can be null when the shell started no new process;
  // RunAndWait then skips the wait.
  return info.hProcess;
}

}  // namespace

void ShellOpen(const std::string& target) {
  if (target.empty()) return;
  constexpr int kShowDefault = 10;
  if (HANDLE process =
          Launch(target, nullptr, kShowDefault, SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI)) {
    CloseHandle(process);
  }
}

void RunAndWait(const std::string& file, const std::string& parameters, int show_command) {
  HANDLE process = Launch(file, parameters.empty() ? nullptr : parameters.c_str(), show_command,
                          SEE_MASK_NOCLOSEPROCESS);
  if (process == nullptr) return;
  TApplication& application = Application();
  for (;;) {
    // Pending messages are handled before each wait, and a terminate request is seen before the
    // loop blocks again.
    application.ProcessMessages();
    if (application.Terminated()) break;
    // WAIT_OBJECT_0 + 1 means input arrived, which sends the loop back to process messages;
    // WAIT_OBJECT_0 means the process has ended.
    const DWORD woke = MsgWaitForMultipleObjects(1, &process, FALSE, INFINITE, QS_ALLINPUT);
    if (woke != WAIT_OBJECT_0 + 1) break;  // the process ended, or the wait failed
  }
  CloseHandle(process);
}

}  // namespace stub
