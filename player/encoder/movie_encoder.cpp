#include "player/encoder/movie_encoder.h"

#include <algorithm>
#include <cmath>

namespace vx {

namespace {

// Codings of a frame over its ceiling, each at a coarser scale, before it is coded as
// coarsely as it can be.
constexpr unsigned kOverflowRetries = 3;

}  // namespace

MovieEncoder::MovieEncoder(const EncoderSettings& settings)
    : settings_(settings),
      frames_(settings.format),
      rate_(settings.bytes_per_second, settings.frames_per_second,
            ScaleForQuality(settings.bytes_per_second > 0 ? 50 : settings.quality),
            double(frames_.skip_frame_bytes()), settings.frame_count),
      cuts_(settings.format.width, settings.format.height) {}

PlaneCoding MovieEncoder::CodingFor(double scale, bool key) const {
  const EncoderPreset& preset = settings_.preset;
  PlaneCoding coding;
  coding.lambda = LambdaForScale(scale);
  coding.quantiser = QuantiserForScale(scale);
  coding.quantiser_spread = preset.quantiser_spread;
  coding.inter_quantiser_spread = preset.inter_quantiser_spread;
  coding.key = key;
  coding.try_scaled = preset.try_scaled;
  coding.try_pattern = preset.try_pattern;
  coding.try_raw = preset.try_raw;
  coding.run_paths = preset.run_paths;
  coding.try_residue = preset.try_residue;
  coding.reduce_levels = preset.reduce_levels;
  coding.search = preset.search;
  return coding;
}

EncodedFrame MovieEncoder::Encode(const SourcePicture& picture, size_t other_bytes) {
  EncodedFrame frame;
  const bool cut = cuts_.Next(picture.luma) && settings_.scene_cuts;
  const uint32_t interval = std::max<uint32_t>(1, settings_.key_interval);
  frame.key = frame_number_ == 0 || frame_number_ - last_key_ >= interval || cut;
  frame.scene_cut = cut && frame_number_ != 0;
  if (frame.key) last_key_ = frame_number_;
  ++frame_number_;

  const double ceiling = rate_.Ceiling(double(other_bytes));
  const double target = std::min(rate_.Target(frame.key, double(other_bytes)), ceiling);
  double scale = rate_.Scale(frame.key);
  // A frame far from its target is coded again (a key frame, which reads nothing of
  // the previous picture, also when too small); any frame over its ceiling is coded
  // again more coarsely, at last with the fewest bits each block can take.
  const unsigned retries =
      frame.key && !rate_.constant_quality() ? settings_.preset.key_frame_retries : 0;
  // Scales that gave a frame too large and too small: a new scale goes between them.
  double too_fine = 0, too_coarse = kCoarsestScale;
  // Of the codings within the ceiling, the scale of the one nearest its target (by
  // ratio, a ratio over 1 counted twice: what a frame takes beyond its target the
  // frames after it lack, while what it leaves they can use): when the retries run
  // out on a worse one, that one is coded again.
  double nearest_scale = 0, nearest_miss = 0;
  const auto code = [&](double at) {
    frame.quantiser = QuantiserForScale(at);
    frame.video = frames_.Encode(picture, CodingFor(at, frame.key), &frame.quality);
    return double(frame.video.size());
  };
  for (unsigned attempt = 0;; ++attempt) {
    const double size = code(scale);
    if (scale == kCoarsestScale) {
      overshoot_ = overshoot_ || size > ceiling;
      break;
    }
    const double ratio = size / std::max(target, 1.0);
    double step = std::clamp(ScaleStep(ratio), 0.25, 8.0);
    if (size > ceiling) {
      if (attempt >= kOverflowRetries || scale >= kLargestScale) {
        scale = kCoarsestScale;
        continue;
      }
      step = std::max(step, 1.2);
    } else {
      const double miss = std::log(std::max(ratio, 1e-9)) * (ratio > 1 ? 2 : -1);
      if (nearest_scale == 0 || miss < nearest_miss) nearest_scale = scale, nearest_miss = miss;
      // An inter frame far over its target is coded again once: its scale came from
      // frames unlike it (a key frame, another scene).
      const unsigned allowed =
          frame.key ? retries : unsigned(ratio > 2 && !rate_.constant_quality());
      if (ratio > 0.6 && ratio < 1.5) break;
      if (attempt >= allowed) {
        if (nearest_scale != scale) code(scale = nearest_scale);
        break;
      }
    }
    (step > 1 ? too_fine : too_coarse) = scale;
    scale = too_fine > 0 && too_coarse < kCoarsestScale ? std::sqrt(too_fine * too_coarse)
                                                        : ClampScale(scale * step);
  }
  frame.blocks = frames_.tally();
  frames_.Keep();
  rate_.Record(frame.video.size(), frame.key, ClampScale(scale), target, other_bytes);
  return frame;
}

}  // namespace vx
