// A sound device for tests: takes chunks while `ready` allows, records what it got
// and what the runtime asked of it.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "player/sound/sound_track.h"

namespace vx {

struct FakeSoundDevice {
  std::mutex mutex;
  bool ready = true;
  uint32_t chunk_bytes = 4096;
  std::vector<uint8_t> received;
  std::vector<bool> on_calls;  // the device on/off requests, in order
  std::vector<bool> pause_calls;
  uint8_t chunk[65536];
};

// The device behind InstallFakeSound (one for the whole test program).
FakeSoundDevice& FakeSound();
SoundTrackOpener InstallFakeSound();

}  // namespace vx
