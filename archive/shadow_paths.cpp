/*
 * Both functions compare one character at a time through FoldedEqual, which lowers only A-Z, so
 * every other byte must match exactly; returned names are views into the caller's path.
 */
#include "archive/shadow_paths.h"

#include <algorithm>

namespace infs {
namespace {

constexpr size_t kLongestArchiveName = 9999;

char FoldAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool FoldedEqual(char a, char b) {
  return FoldAscii(a) == FoldAscii(b);
}

}  // namespace

std::optional<std::string_view> ShadowRelativeName(std::string_view path,
                                                   std::string_view shadow_directory) {
  // std::search with an empty pattern matches at the start of every path, so an empty shadow
  // directory is rejected first.
  if (shadow_directory.empty()) return std::nullopt;
  const auto found = std::search(path.begin(), path.end(), shadow_directory.begin(),
                                 shadow_directory.end(), FoldedEqual);
  if (found == path.end()) return std::nullopt;
  const size_t start = static_cast<size_t>(found - path.begin()) + shadow_directory.size();
  // With shadow "c:\shadow\" and path "C:\Shadow\a.txt" this gives "a.txt"; a path ending at the
  // shadow directory gives an empty name, not none.
  return path.substr(start, kLongestArchiveName);
}

bool IsShadowDirectoryPath(std::string_view path, std::string_view shadow_directory) {
  const auto same = [](std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), FoldedEqual);
  };
  if (same(path, shadow_directory)) return true;
  // The shorter spelling is accepted only when the stored directory ends in a backslash.
  return !shadow_directory.empty() && shadow_directory.back() == '\\' &&
         same(path, shadow_directory.substr(0, shadow_directory.size() - 1));
}

}  // namespace infs
