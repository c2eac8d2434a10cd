/*
 * Builds an entry's extraction path by splitting its name at either slash, dropping empty and "."
 * parts and refusing any ".." part.
 */
#include "tools/infs/safe_path.h"

#include <filesystem>

#include "Common/code_page.h"

namespace infs::tool {

std::optional<std::string> ExtractionPath(const std::string& folder, const std::string& name) {
  if (name.empty() || name[0] == '\\' || name[0] == '/' || name.find(':') != std::string::npos) {
    return std::nullopt;
  }
  std::filesystem::path path(folder);
  std::size_t start = 0;
  // `<=` lets the part after the last separator be read; for "a/b/" that final part is empty and
  // skipped.
  while (start <= name.size()) {
    const std::size_t end = std::min(name.find_first_of("\\/", start), name.size());
    const std::string part = name.substr(start, end - start);
    if (part == "..") return std::nullopt;
    if (!part.empty() && part != ".") path /= common::AnsiToNative(part);
    start = end + 1;
  }
  return path.string();
}

}  // namespace infs::tool
