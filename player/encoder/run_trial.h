// The RUN trial: along each of the 16 scan paths, the block cut into runs of nearly
// equal samples (each sent as one colour) and stretches of single samples (sent
// colour by colour); the path and cut that cost least are kept.
#pragma once

#include <cstdint>

#include "player/encoder/block_modes.h"

namespace vx {

// `tolerance`: how far a sample may lie from its run's first sample; `paths`: bit k
// set when path k is to be tried.
void TryRun(const uint8_t source[64], int tolerance, uint16_t paths, const TrialSettings& settings,
            BlockTrial* best);

}  // namespace vx
