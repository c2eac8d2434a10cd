// Project identifiers: a GUID in braces, 38 characters, e.g.
// "{6F1C2A90-3B4D-4E5F-8A7B-9C0D1E2F3A4B}". It seeds the content key of the project's movies
// and names the movie's registry store, so each project gets a fresh random one.
#pragma once

#include <string>
#include <string_view>

namespace flarebox {

// A fresh random (version 4) identifier in upper case.
std::string NewProjectId();
bool IsWellFormedProjectId(std::string_view text);

}  // namespace flarebox
