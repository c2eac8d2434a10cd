/*
 * Maps the preset names fast, good and best onto an EncoderPreset, changing a few fields from its
 * defaults. The higher presets search wider and retry key frames more often, and any other name
 * gives no preset.
 */
#include "tools/encode/encoder_preset.h"

namespace vx {

std::optional<EncoderPreset> PresetByName(const std::string& name) {
  EncoderPreset preset;
  if (name == "fast") {
    preset.search.full_range = 0;
    preset.try_raw = false;
    return preset;
  }
  if (name == "good") {
    preset.quantiser_spread = 1;
    preset.search.full_range = 3;
    preset.key_frame_retries = 1;
    return preset;
  }
  if (name == "best") {
    preset.quantiser_spread = 2;
    preset.search.full_range = 15;
    preset.key_frame_retries = 3;
    return preset;
  }
  return std::nullopt;
}

}  // namespace vx
