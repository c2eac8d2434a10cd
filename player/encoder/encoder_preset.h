// Speed presets of the encoder: how widely it searches and how many choices it tries.
#pragma once

#include <optional>
#include <string>

#include "player/encoder/plane_encoder.h"

namespace vx {

struct EncoderPreset {
  unsigned quantiser_spread = 0;        // of INTRA blocks
  unsigned inter_quantiser_spread = 0;  // of INTER blocks
  MotionSearchSettings search;
  bool try_pattern = true;
  bool try_raw = true;
  bool try_scaled = true;
  uint16_t run_paths = 0xFFFF;  // bit k: RUN blocks may take scan path k
  bool try_residue = true;
  bool reduce_levels = false;      // DCT levels by rate and distortion: a few % fewer bits, slow
  unsigned key_frame_retries = 0;  // re-codings of a key frame that misses its size badly
};

// "fast", "good" or "best"; or "exhaustive", which tries every block type at every
// quantiser and every vector: too slow for use, it shows how far the format goes.
std::optional<EncoderPreset> PresetByName(const std::string& name);

}  // namespace vx
