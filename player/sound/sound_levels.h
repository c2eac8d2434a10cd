// Volume and pan of the sound drivers, worked out from the runtime's levels
// (0-0x10000 volume, 0-0x10000 pan with 0x8000 in the centre).
#pragma once

#include <cstdint>

namespace vx {

// The level on the devices' 0-0x7FFF scale.
uint32_t DeviceLevel(uint32_t level);
// waveOut: left in the low word, right in the high word, each at most 0x7FFF.
uint32_t WaveOutVolumeWord(uint32_t level, uint32_t pan);
// DirectSound, in hundredths of a decibel: -10000 (silence) up to 0.
int32_t DirectSoundVolume(uint32_t level);
int32_t DirectSoundSpeakerVolume(uint32_t level);
int32_t DirectSoundPan(uint32_t pan);

}  // namespace vx
