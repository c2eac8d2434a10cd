// The Windows sound drivers (installers for InstallSoundOutput).
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include "player/sound/sound_track.h"

namespace vx {

SoundTrackOpener InstallWaveOutSound();
// Loads DSOUND.DLL from the system folder; null when it or its device is missing.
SoundTrackOpener InstallDirectSound();

// The PCM format of a track's device.
inline WAVEFORMATEX PcmFormat(uint32_t rate, uint32_t bits, uint32_t channels) {
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = WORD(channels);
  format.nSamplesPerSec = rate;
  format.wBitsPerSample = WORD(bits);
  format.nBlockAlign = WORD(channels * bits / 8);
  format.nAvgBytesPerSec = rate * format.nBlockAlign;
  return format;
}

}  // namespace vx
