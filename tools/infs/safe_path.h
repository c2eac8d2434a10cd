// Where an archive entry lands when extracted: always inside the destination folder.
#pragma once

#include <optional>
#include <string>

namespace infs::tool {

// The file path for entry `name` below `folder`, or none when the name is absolute, carries a
// drive or climbs with "..": such names would write outside the folder.
std::optional<std::string> ExtractionPath(const std::string& folder, const std::string& name);

}  // namespace infs::tool
