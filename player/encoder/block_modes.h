// Trials of the ways an 8x8 block can be coded: each gives the block's content, the
// samples a decoder rebuilds from it, and its cost, squared error + lambda x bits.
#pragma once

#include <cstdint>

#include "player/encoder/bit_writer.h"
#include "player/encoder/plane_writer.h"

namespace vx {

// Rough sizes in bits of the fields that travel in bundles (their trees are chosen
// per plane later, so the exact lengths are not known while blocks are chosen).
constexpr double kTypeBits = 2.5;
constexpr double kSkipTypeBits = 1;
constexpr double kColourBits = 6;
constexpr double kDcBits = 5;
constexpr double kPatternRowBits = 6;
double MotionBits(int dx, int dy);

uint32_t SquaredError(const uint8_t a[64], const uint8_t b[64]);

struct BlockTrial {
  double cost = 1e300;
  BlockContent content;
  uint8_t samples[64];
};

struct TrialSettings {
  double lambda = 1;
  uint8_t lowest_colour = 0;   // the older colour form has no colour 0
  bool reduce_levels = false;  // DCT levels chosen by rate and distortion (slower)
};

void TryFill(const uint8_t source[64], const TrialSettings& settings, BlockTrial* best);
void TryPattern(const uint8_t source[64], const TrialSettings& settings, BlockTrial* best);
void TryRaw(const uint8_t source[64], const TrialSettings& settings, BlockTrial* best);

// The transform of source - prediction (of the source alone for INTRA, prediction
// null), shared by the trials at several quantisers.
struct DctInput {
  const uint8_t* source;
  const uint8_t* prediction;
  float a[64];
};
void PrepareDct(const uint8_t source[64], const uint8_t* prediction, DctInput* input);

// INTRA or INTER at quantiser q.
void TryDct(const DctInput& input, unsigned quantiser, const TrialSettings& settings,
            BlockTrial* best);

}  // namespace vx
