// Rate control over a sliding one-second window: every frame is given an even share of
// what each second that holds it has left, and the quantiser scale of
// its kind (key or inter frame) follows how far the frames of that kind missed their
// targets. A frame must also stay under a ceiling that leaves every second holding it
// room for the frames still to come in that second, each at least a frame of SKIP
// blocks; so as long as every frame can be coded within its ceiling, no second holds
// more than the data rate. The data rate is the whole frame's: a frame's other bytes
// (audio, container) are counted with its video, and each frame still to come is
// expected to carry as many of them as the frames so far did on average. Without a
// data rate the scale stays fixed (constant quality).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

namespace vx {

// The quantiser (0-15) whose scale is nearest to `scale`, and the weight of a bit
// against squared error for that scale.
unsigned QuantiserForScale(double scale);
double LambdaForScale(double scale);
// The scale limited to the range the rate control works in. Past the coarsest
// quantiser (44) the scale still raises the weight of bits, so that a picture too
// rich for the data rate falls back on SKIP and FILL blocks.
constexpr double kSmallestScale = 1, kLargestScale = 400;
double ClampScale(double scale);
// A scale whose weight of bits outweighs any squared error of a block: every block
// takes the fewest bits it can (SKIP in inter frames).
constexpr double kCoarsestScale = 1e5;
// The factor on the scale that should bring a frame's size down by `size_ratio`
// (size / wanted size), roughly.
double ScaleStep(double size_ratio);
// Quality 0-100 (100 best) to a fixed scale.
double ScaleForQuality(double quality);

class RateControl {
 public:
  // bytes_per_second 0: constant quality at `fixed_scale`. `skip_frame_bytes`: the
  // size of a frame of SKIP blocks, the smallest a frame can take. `frame_count`: the
  // frames of the movie, 0 when not known (the seconds that would reach past the last
  // frame hold fewer frames, so the last second can spend all it has left).
  RateControl(double bytes_per_second, double frames_per_second, double fixed_scale,
              double skip_frame_bytes, uint64_t frame_count = 0);

  bool constant_quality() const { return bytes_per_second_ == 0; }
  // The bytes the next frame's video should take, beside the frame's `other_bytes`.
  double Target(bool key, double other_bytes = 0) const;
  // The most the next frame's video may take beside its `other_bytes` (see above); no
  // limit at constant quality.
  double Ceiling(double other_bytes = 0) const;
  double Scale(bool key) const { return key ? key_scale_ : inter_scale_; }
  // After a frame whose video took `video_bytes`, coded at `scale`, aiming at `target`
  // bytes of video, beside `other_bytes`.
  void Record(size_t video_bytes, bool key, double scale, double target, size_t other_bytes = 0);

 private:
  // Calls visit(k, kept) for the second that ends k frames after the next one, k from
  // 0 to a second's frames - 1; kept: what frames already coded take of it.
  template <typename Visit>
  void ForEachSecond(Visit visit) const;
  // The seconds ForEachSecond visits: fewer near the end of a movie of known length.
  size_t SecondsAhead() const;

  double bytes_per_second_;
  size_t window_frames_;
  double frame_bytes_;
  double skip_frame_bytes_;
  double key_scale_, inter_scale_;
  std::deque<size_t> window_;  // the last window_frames_ - 1 whole-frame sizes
  double window_sum_ = 0;
  bool inter_seen_ = false;
  uint64_t frame_count_;
  uint64_t coded_ = 0;    // frames recorded so far
  double other_sum_ = 0;  // their other bytes
};

}  // namespace vx
