#include "player/encoder/rate_control.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "player/codec/quantiser_tables.h"
#include "player/encoder/forward_dct.h"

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
                         double skip_frame_bytes, uint64_t frame_count)
    : bytes_per_second_(bytes_per_second),
      window_frames_(std::max<size_t>(1, size_t(std::lround(frames_per_second)))),
      frame_bytes_(bytes_per_second / std::max(frames_per_second, 1e-3)),
      skip_frame_bytes_(skip_frame_bytes),
      key_scale_(fixed_scale),
      inter_scale_(fixed_scale),
      frame_count_(frame_count) {}

size_t RateControl::SecondsAhead() const {
  if (frame_count_ == 0) return window_frames_;
  return size_t(
      std::clamp<uint64_t>(frame_count_ - std::min(coded_, frame_count_ - 1), 1, window_frames_));
}

template <typename Visit>
void RateControl::ForEachSecond(Visit visit) const {
  const size_t known = window_.size();
  double kept = window_sum_;
  for (size_t k = 0, last = SecondsAhead(); k < last; ++k) {
    if (k > 0 && known + k >= window_frames_) kept -= double(window_[known + k - window_frames_]);
    visit(k, kept);
  }
}

double RateControl::Target(bool key, double other_bytes) const {
  if (constant_quality()) return 0;
  // What each second that holds this frame and frames already coded has left, spread
  // evenly over the frames still to come in it; while a whole second of the movie is
  // still to come, no more than half as much again as the mean. A key frame takes up
  // to four shares: the frames after it draw on it.
  const bool second_to_come = SecondsAhead() == window_frames_;
  double share = second_to_come ? 1.5 * frame_bytes_ : bytes_per_second_;
  ForEachSecond([&](size_t k, double kept) {
    if (k + 1 < window_frames_ || !second_to_come || window_frames_ == 1) {
      share = std::min(share, (bytes_per_second_ - kept) / double(k + 1));
    }
  });
  const double video_share = share - other_bytes;
  return std::max(key ? 4 * video_share : video_share, 0.0);
}

double RateControl::Ceiling(double other_bytes) const {
  if (constant_quality()) return std::numeric_limits<double>::infinity();
  // The second that ends k frames after this one holds the k frames still to come
  // after it and those of the last ones that are less than a second older than it.
  // The frames to come are expected to carry the other bytes the frames so far, this
  // one included, carried on average.
  const double smallest_frame = skip_frame_bytes_ + (other_sum_ + other_bytes) / double(coded_ + 1);
  double ceiling = std::numeric_limits<double>::infinity();
  ForEachSecond([&](size_t k, double kept) {
    ceiling = std::min(ceiling, bytes_per_second_ - kept - double(k) * smallest_frame);
  });
  return ceiling - other_bytes;
}

void RateControl::Record(size_t video_bytes, bool key, double scale, double target,
                         size_t other_bytes) {
  ++coded_;
  other_sum_ += double(other_bytes);
  window_.push_back(video_bytes + other_bytes);
  window_sum_ += double(video_bytes + other_bytes);
  while (window_.size() >= window_frames_) {
    window_sum_ -= double(window_.front());
    window_.pop_front();
  }
  if (constant_quality() || target <= 0) return;
  const double ratio = std::max(double(video_bytes), 1.0) / target;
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
