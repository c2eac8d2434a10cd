/*
 * Only the "null" sound driver can be named on this system.
 */
#include "tools/vxa/play_drivers.h"

namespace vx {

const char* const kSoundDriverNames = "null";

SoundDriverInstaller NamedSoundDriver(const std::string& name) {
  return name == "null" ? InstallNullSound : nullptr;
}

}  // namespace vx
