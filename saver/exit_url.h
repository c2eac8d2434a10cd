// Whether the exit URL is opened when the main window goes, and whether the once-per-user marker
// is written first. The marker ("ExitURLOpened" under the vendor key) is shared by every
// screensaver built on this stub.
#pragma once

#include <cstdint>

#include "saver/app_settings.h"

namespace stub {

struct ExitUrlPlan {
  bool open = false;
  bool write_marker = false;
};

// `marker` is the stored value of the marker, 0 when it is missing or unreadable.
ExitUrlPlan PlanExitUrl(const TProjectSettings& settings, uint32_t marker);

}  // namespace stub
