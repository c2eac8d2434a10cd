/*
 * Codes pictures one at a time. For each picture it chooses whether it becomes a key frame, asks
 * the rate controller for a scale, and codes the picture with the plane settings built from that
 * scale and the preset. Key frames may be coded again at a corrected scale until their size lands
 * near the target. Keep and Record run once per picture, after the last attempt.
 */
#include "tools/encode/movie_encoder.h"

#include <algorithm>

namespace vx {

MovieEncoder::MovieEncoder(const EncoderSettings& settings)
    : settings_(settings),
      frames_(settings.format),
      rate_(settings.bytes_per_second, settings.frames_per_second,
            ScaleForQuality(settings.bytes_per_second > 0 ? 50 : settings.quality)),
      cuts_(settings.format.width, settings.format.height) {}

PlaneCoding MovieEncoder::CodingFor(double scale, bool key) const {
  const EncoderPreset& preset = settings_.preset;
  PlaneCoding coding;
  coding.lambda = LambdaForScale(scale);
  coding.quantiser = QuantiserForScale(scale);
  coding.quantiser_spread = preset.quantiser_spread;
  coding.key = key;
  coding.try_scaled = preset.try_scaled;
  coding.try_pattern = preset.try_pattern;
  coding.try_raw = preset.try_raw;
  coding.run_paths = preset.run_paths;
  coding.try_residue = preset.try_residue;
  coding.search = preset.search;
  return coding;
}

EncodedFrame MovieEncoder::Encode(const SourcePicture& picture) {
  EncodedFrame frame;
  // Next is called before scene_cuts is tested, so the cut detector sees every picture even when
  // cuts are switched off.
  const bool cut = cuts_.Next(picture.luma) && settings_.scene_cuts;
  const uint32_t interval = std::max<uint32_t>(1, settings_.key_interval);
  // For example, with an interval of 30 the frames 0, 30 and 60 are key frames, unless a cut moves
  // last_key_ in between.
  frame.key = frame_number_ == 0 || frame_number_ - last_key_ >= interval || cut;
  frame.scene_cut = cut && frame_number_ != 0;
  if (frame.key) last_key_ = frame_number_;
  ++frame_number_;

  const double target = rate_.Target(frame.key);
  double scale = rate_.Scale(frame.key);
  // Key frames read nothing of the previous picture, so one can be coded again.
  const unsigned retries =
      frame.key && !rate_.constant_quality() ? settings_.preset.key_frame_retries : 0;
  for (unsigned attempt = 0;; ++attempt) {
    frame.quantiser = QuantiserForScale(scale);
    frame.video = frames_.Encode(picture, CodingFor(scale, frame.key), &frame.quality);
    const double ratio = double(frame.video.size()) / std::max(target, 1.0);
    // A size between 0.6 and 1.5 times the target is accepted, and so is whatever the last allowed
    // attempt gives. Inter frames have zero retries, so they always stop after the first attempt.
    if (attempt == retries || (ratio > 0.6 && ratio < 1.5)) break;
    // For example, a target of 1000 bytes and a result of 2000 give a ratio of 2, which doubles
    // the scale. The clamp keeps each step between 0.4 and 3 times.
    scale = ClampScale(scale * std::clamp(ratio, 0.4, 3.0));
  }
  frames_.Keep();
  rate_.Record(frame.video.size(), frame.key, scale, target);
  return frame;
}

}  // namespace vx
