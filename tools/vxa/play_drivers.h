// The sound drivers vxa play can name with --sound: "null" everywhere, and on Windows
// "waveout" and "dsound".
#pragma once

#include <string>

#include "player/sound/sound_track.h"

namespace vx {

// Null for a name this system does not know.
SoundDriverInstaller NamedSoundDriver(const std::string& name);
extern const char* const kSoundDriverNames;  // for the usage text

}  // namespace vx
