// Building a screensaver from a checked project folder.
#pragma once

#include <ostream>
#include <string>

#include "tools/flarebox/screensaver_image.h"

namespace flarebox {

// Packs the project in `folder` (settings and installer in format 1, movies in format 10 with
// the project's key) behind a copy of the stub at `layout.stub_path`. Raises
// std::runtime_error (or the archive's errors) saying what is wrong; leaves no output behind
// when it fails.
BuiltScreensaver BuildScreensaver(const std::string& folder, const ScreensaverLayout& layout,
                                  std::ostream& progress);

}  // namespace flarebox
