#include "tools/encode/rate_control.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "player/codec/quantiser_tables.h"
#include "tools/encode/forward_dct.h"

namespace vx {

namespace {

// The step sizes of the quantisers relative to quantiser 0.
constexpr double kQuantiserScales[16] = {1, 4 / 3.0, 5 / 3.0, 2,  8 / 3.0, 3.5, 4,  5,
                                         6, 8,       12,      17, 22,      28,  34, 44};
// Frame size falls roughly as the scale to this power; key frames are corrected by it
// in full. An inter frame's size also hangs on how well the frame before it came out,
// so inter corrections are damped, or sizes swing from frame to frame.
constexpr double kSizeExponent = 1.1;
constexpr double kInterDamping = 0.5;
constexpr double kSpreading = 0.3;

}  // namespace

unsigned QuantiserForScale(double scale) {
  unsigned best = 0;
  for (unsigned q = 1; q < 16; ++q) {
    if (std::fabs(std::log(kQuantiserScales[q] / scale)) <
        std::fabs(std::log(kQuantiserScales[best] / scale))) {
      best = q;
    }
  }
  return best;
}

double LambdaForScale(double scale) {
  static const double step = QuantiserStep(InterQuantiser(0));
  const double size = step * scale;
  return 0.12 * size * size;
}

double ClampScale(double scale) {
  return std::clamp(scale, kSmallestScale, kLargestScale);
}

double ScaleStep(double size_ratio) {
  return std::pow(size_ratio, 1 / kSizeExponent);
}

double ScaleForQuality(double quality) {
  const double q = std::clamp(quality, 0.0, 100.0);
  return std::pow(kQuantiserScales[15], (100 - q) / 100);
}

RateControl::RateControl(double bytes_per_second, double frames_per_second, double fixed_scale,
                         double skip_frame_bytes)
    : bytes_per_second_(bytes_per_second),
      window_frames_(std::max<size_t>(1, size_t(std::lround(frames_per_second)))),
      frame_bytes_(bytes_per_second / std::max(frames_per_second, 1e-3)),
      skip_frame_bytes_(skip_frame_bytes),
      key_scale_(fixed_scale),
      inter_scale_(fixed_scale) {}

double RateControl::Target(bool key) const {
  if (constant_quality()) return 0;
  // What the second that ends with this frame can still hold. Only part of a surplus
  // or shortfall goes into one frame, so that sizes do not swing.
  const double room = bytes_per_second_ - window_sum_;
  if (key) return std::clamp(room, frame_bytes_, 4 * frame_bytes_);
  return std::clamp(frame_bytes_ + kSpreading * (room - frame_bytes_), frame_bytes_ / 4,
                    std::min(1.5 * frame_bytes_, std::max(room, frame_bytes_ / 4)));
}

double RateControl::Ceiling() const {
  if (constant_quality()) return std::numeric_limits<double>::infinity();
  // The second that ends k frames after this one holds the k frames still to come
  // after it and those of the last ones that are less than a second older than it.
  const size_t known = window_.size();
  double kept = window_sum_, ceiling = bytes_per_second_ - kept;
  for (size_t k = 1; k < window_frames_; ++k) {
    if (known + k >= window_frames_) kept -= double(window_[known + k - window_frames_]);
    ceiling = std::min(ceiling, bytes_per_second_ - kept - double(k) * skip_frame_bytes_);
  }
  return ceiling;
}

void RateControl::Record(size_t bytes, bool key, double scale, double target) {
  window_.push_back(bytes);
  window_sum_ += double(bytes);
  while (window_.size() >= window_frames_) {
    window_sum_ -= double(window_.front());
    window_.pop_front();
  }
  if (constant_quality() || target <= 0) return;
  const double ratio = std::max(double(bytes), 1.0) / target;
  const double step = key ? std::clamp(ScaleStep(ratio), 0.6, 1.7)
                          : std::clamp(std::pow(ratio, kInterDamping / kSizeExponent), 0.8, 1.3);
  double& kind_scale = key ? key_scale_ : inter_scale_;
  kind_scale = ClampScale(scale * step);
  // Before the first inter frame the key frame's scale is the best guess for them; a
  // key frame that came out far too large says inter frames are too fine as well.
  if (key && !inter_seen_) inter_scale_ = key_scale_;
  if (key && ratio > 1) inter_scale_ = std::max(inter_scale_, key_scale_ / 3);
  inter_seen_ = inter_seen_ || !key;
}

}  // namespace vx
