// The RESIDUE trial: the displaced block plus the differences that are worth their
// bits (those whose square outweighs a few bits), sent exactly.
#pragma once

#include <cstdint>

#include "player/encoder/block_modes.h"

namespace vx {

struct ResidueTrial {
  double cost = 1e300;
  ResidueContent residue;
};

// `prediction`: the displaced block; the vector's bits are the caller's. True when it
// found a residue cheaper than `best` and put it there.
bool TryResidue(const uint8_t source[64], const uint8_t prediction[64],
                const TrialSettings& settings, ResidueTrial* best);

}  // namespace vx
