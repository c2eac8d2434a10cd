// Chooses and writes the runs of quantised coefficients: the cheapest split of
// coefficients 2..N-1 into runs of the lengths the bitstream can express.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "player/encoder/bit_writer.h"

namespace vx {

struct AudioRun {
  uint32_t start;  // first coefficient
  uint32_t end;    // one past the last (at most N)
  int code;        // run-length code, or -1 for a run of 8 coefficients
  uint32_t width;  // bits per magnitude, 0 for a run of zeros
};

// values[j] for j = 2..N-1 (values[0] and [1] are ignored); magnitudes up to 32767.
std::vector<AudioRun> CheapestAudioRuns(const int32_t* values, uint32_t length);

// Writes the runs and the values they cover.
void WriteAudioRuns(const std::vector<AudioRun>& runs, const int32_t* values, BitWriter& writer);

}  // namespace vx
