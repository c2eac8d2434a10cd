/*
 * Reads the process command line once through the wide API, splits it with the shell's rules and
 * keeps each argument after the program name in the system code page.
 */
#include "Stub/command_line_win.h"

// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include "Common/code_page.h"

namespace stub {
namespace {

std::vector<std::string> ReadArguments() {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> result;
  // Starting at 1 skips the program name.
  for (int i = 1; i < count; ++i) result.push_back(common::WideToAnsi(arguments[i]));
  // The shell allocates the argument array with LocalAlloc, so the array must be freed with
  // LocalFree.
  LocalFree(arguments);
  return result;
}

}  // namespace

const std::vector<std::string>& CommandLineArguments() {
  // The arguments are read on the first call only. Later calls return the same vector.
  static const std::vector<std::string> arguments = ReadArguments();
  return arguments;
}

}  // namespace stub
