/*
 * Maps a preset name to settings by starting from the EncoderPreset defaults and overriding a few
 * fields per name; any other name, compared exactly and so case-sensitively, gives no preset.
 */
#include "player/encoder/encoder_preset.h"

namespace vx {

std::optional<EncoderPreset> PresetByName(const std::string& name) {
  EncoderPreset preset;
  if (name == "fast") {
    // A full range of 0 tries no grid, so only the start vectors and at most three steps of the
    // walk are weighed.
    preset.search.full_range = 0;
    preset.search.refine_steps = 3;
    preset.try_raw = false;
    preset.run_paths = 0x0081;  // down the columns and along the rows
    preset.key_frame_retries = 1;
    return preset;
  }
  if (name == "good") {
    preset.quantiser_spread = 1;
    preset.search.full_range = 3;
    preset.key_frame_retries = 2;
    return preset;
  }
  if (name == "best") {
    preset.quantiser_spread = 2;
    preset.inter_quantiser_spread = 1;
    preset.reduce_levels = true;
    preset.search.full_range = 15;
    preset.key_frame_retries = 3;
    return preset;
  }
  if (name == "exhaustive") {
    preset.quantiser_spread = 15;
    preset.inter_quantiser_spread = 15;
    preset.reduce_levels = true;
    preset.search.full_range = 15;
    preset.key_frame_retries = 4;
    return preset;
  }
  return std::nullopt;
}

}  // namespace vx
