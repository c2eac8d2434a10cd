/*
 * Reads the /proc/self/exe link for the executable's folder; when the link cannot be read, it
 * falls back to argv0's folder.
 */
#include <filesystem>
#include <system_error>

#include "tools/flarebox/program_folder.h"

namespace flarebox {

std::string ProgramFolder(const char* argv0) {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return (error ? std::filesystem::path(argv0) : program).parent_path().string();
}

}  // namespace flarebox
