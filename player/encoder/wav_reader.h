// Reads a WAV file of 16-bit PCM (mono or stereo) into memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vx {

struct WavSound {
  uint32_t sample_rate = 0;
  uint32_t channels = 0;
  std::vector<int16_t> values;  // interleaved
};

// Returns the error message, empty on success.
std::string ReadWav(const std::string& path, WavSound* sound);

}  // namespace vx
