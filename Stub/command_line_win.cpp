#include "Stub/command_line_win.h"

// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

namespace stub {
namespace {

std::string ToAnsi(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string result(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, text, -1, result.data(), size, nullptr, nullptr);
  result.resize(static_cast<std::size_t>(size - 1));
  return result;
}

std::vector<std::string> ReadArguments() {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> result;
  for (int i = 1; i < count; ++i) result.push_back(ToAnsi(arguments[i]));
  LocalFree(arguments);
  return result;
}

}  // namespace

const std::vector<std::string>& CommandLineArguments() {
  static const std::vector<std::string> arguments = ReadArguments();
  return arguments;
}

}  // namespace stub
