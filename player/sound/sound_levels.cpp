/*
 * Converts the runtime's 0-0x10000 volume and pan into what the drivers pass on: a linear 0-0x7FFF
 * level, a waveOut left/right word, and DirectSound hundredths of a decibel. The decibel forms
 * scale the base-10 logarithm of the linear level relative to 0x7FFF.
 */
#include "player/sound/sound_levels.h"

#include <algorithm>
#include <cmath>

namespace vx {
namespace {

constexpr int32_t kSilence = -10000;

int32_t Decibels(uint32_t level, double scale) {
  const uint32_t device = DeviceLevel(level);
  if (level == 0 || device == 0) return kSilence;
  const double hundredths = std::round(scale * std::log10(device / 32767.0));
  return int32_t(std::clamp(hundredths, double(kSilence), 0.0));
}

}  // namespace

uint32_t DeviceLevel(uint32_t level) {
  // 0x10000 and above map to 0x7FFF; 0x8000 gives 0x8001 * 0x7FFF / 0x10000 = 16383.
  return std::min<uint32_t>(level + 1, 0x10000) * 0x7FFF / 0x10000;
}

uint32_t WaveOutVolumeWord(uint32_t level, uint32_t pan) {
  const uint32_t device = DeviceLevel(level);
  pan = std::min<uint32_t>(pan, 0x10000);
  uint32_t left = device, right = device;
  if (pan <= 0x7FFF) {
    right = device * pan / 0x7FFF;
  } else {
    left = device * (0x10000 - pan) / 32769;
  }
  return std::min<uint32_t>(left, 0x7FFF) | std::min<uint32_t>(right, 0x7FFF) << 16;
}

int32_t DirectSoundVolume(uint32_t level) { return Decibels(level, 3333.33); }
int32_t DirectSoundSpeakerVolume(uint32_t level) { return Decibels(level, 2000.0); }

int32_t DirectSoundPan(uint32_t pan) {
  // 0 gives -10000 (full left), 0x8000 gives 0, and 0x10000 gives 10000.
  return int32_t((int64_t(std::min<uint32_t>(pan, 0x10000)) - 0x8000) * 10000 / 0x8000);
}

}  // namespace vx
