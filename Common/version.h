// The project's version: VX_VERSION ("1.9c", from the VERSION file) is what the player shows
// and compares; VersionText() is what the tools' --version prints.
#pragma once

#include "vx_version.h"

namespace vx {

// VX_VERSION, followed by the git description of the commit for a build from a work tree.
const char* VersionText();

}  // namespace vx
