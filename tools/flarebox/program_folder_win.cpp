/*
 * Asks Windows for the running module's path, and falls back to argv0's folder when the call fails
 * or the path fills MAX_PATH.
 */
#include <windows.h>

#include <filesystem>

#include "tools/flarebox/program_folder.h"

namespace flarebox {

std::string ProgramFolder(const char* argv0) {
  char program[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, program, MAX_PATH);
  const bool known = length > 0 && length < MAX_PATH;
  return std::filesystem::path(known ? program : argv0).parent_path().string();
}

}  // namespace flarebox
