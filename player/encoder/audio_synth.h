// Music-like test sound: a few notes with harmonics, vibrato and decaying envelopes over
// a little noise, for demo movies, the audio tests and the benchmarks.
#pragma once

#include <cstdint>
#include <vector>

namespace vx {

// Interleaved 16-bit PCM peaking near half of full scale; the same seed gives the same sound.
std::vector<int16_t> SynthesiseMusic(uint32_t sample_rate, uint32_t channels, double seconds,
                                     uint32_t seed = 1);

}  // namespace vx
