/*
 * Maps the --sound names null, waveout and dsound to their installers; any other name gives null.
 */
#include "player/sound/sound_win.h"
#include "tools/vxa/play_drivers.h"

namespace vx {

const char* const kSoundDriverNames = "null|waveout|dsound";

SoundDriverInstaller NamedSoundDriver(const std::string& name) {
  if (name == "null") return InstallNullSound;
  if (name == "waveout") return InstallWaveOutSound;
  if (name == "dsound") return InstallDirectSound;
  return nullptr;
}

}  // namespace vx
