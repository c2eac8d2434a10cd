/*
 * Decides from two switches and the stored marker; with ExitURLOnce on, a marker of 1 stops the
 * opening.
 */
#include "saver/exit_url.h"

namespace stub {

ExitUrlPlan PlanExitUrl(const TProjectSettings& settings, uint32_t marker) {
  if (!settings.IsOn("Misc", "ExitURLEnabled")) return {};
  if (!settings.IsOn("Misc", "ExitURLOnce")) return {.open = true};
  if (marker == 1) return {};
  return {.open = true, .write_marker = true};
}

}  // namespace stub
