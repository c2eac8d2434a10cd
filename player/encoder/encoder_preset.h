// Speed presets of the encoder: how widely it searches and how many choices it tries.
#pragma once

#include <optional>
#include <string>

#include "player/encoder/plane_encoder.h"

namespace vx {

struct EncoderPreset {
  unsigned quantiser_spread = 0;
  MotionSearchSettings search;
  bool try_pattern = true;
  bool try_raw = true;
  bool try_scaled = true;
  uint16_t run_paths = 0xFFFF;  // bit k: RUN blocks may take scan path k
  bool try_residue = true;
  unsigned key_frame_retries = 0;  // re-codings of a key frame that misses its size badly
};

// "fast", "good" or "best".
std::optional<EncoderPreset> PresetByName(const std::string& name);

}  // namespace vx
