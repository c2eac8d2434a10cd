// Recognising paths in the shadow directory: the folder whose paths stand for archive
// entries. The shadow directory is kept in lower case with its trailing backslash;
// paths are compared without regard to the case of A-Z, and nothing here allocates.
#pragma once

#include <optional>
#include <string_view>

namespace infs {

// The archive name a path addresses: the text after the first occurrence of the
// shadow directory anywhere in the path, at most 9,999 characters. None when the
// shadow directory does not occur in it.
std::optional<std::string_view> ShadowRelativeName(std::string_view path,
                                                   std::string_view shadow_directory);

// True for the shadow directory itself, written with or without its trailing backslash.
bool IsShadowDirectoryPath(std::string_view path, std::string_view shadow_directory);

}  // namespace infs
