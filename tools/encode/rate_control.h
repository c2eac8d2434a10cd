// Rate control over a sliding one-second window: every frame is given what the
// window still holds after the frames of the last second, and the quantiser scale of
// its kind (key or inter frame) follows how far the frames of that kind missed their
// targets. Without a data rate the scale stays fixed (constant quality).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

namespace vx {

// The quantiser (0-15) whose scale is nearest to `scale`, and the weight of a bit
// against squared error for that scale.
unsigned QuantiserForScale(double scale);
double LambdaForScale(double scale);
// The scale limited to the range the rate control works in.
double ClampScale(double scale);
// Quality 0-100 (100 best) to a fixed scale.
double ScaleForQuality(double quality);

class RateControl {
 public:
  // bytes_per_second 0: constant quality at `fixed_scale`.
  RateControl(double bytes_per_second, double frames_per_second, double fixed_scale);

  bool constant_quality() const { return bytes_per_second_ == 0; }
  // The bytes the next frame should take.
  double Target(bool key) const;
  double Scale(bool key) const { return key ? key_scale_ : inter_scale_; }
  // After a frame of `bytes`, coded at `scale`, that aimed at `target` bytes.
  void Record(size_t bytes, bool key, double scale, double target);

 private:
  double bytes_per_second_;
  size_t window_frames_;
  double frame_bytes_;
  double key_scale_, inter_scale_;
  std::deque<size_t> window_;  // the last window_frames_ - 1 frame sizes
  double window_sum_ = 0;
};

}  // namespace vx
