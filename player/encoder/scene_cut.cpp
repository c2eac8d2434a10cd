/*
 * Samples the luma every fourth row and column and compares the grid with the previous picture's.
 * A cut needs a mean absolute difference above 24 and above three times the running average of the
 * differences that were not cuts.
 */
#include "player/encoder/scene_cut.h"

#include <cstdlib>

namespace vx {

namespace {

constexpr uint32_t kGrid = 4;
constexpr double kSmallestCut = 24;  // mean difference in samples
constexpr double kCutOverRecent = 3;

}  // namespace

bool SceneCutDetector::Next(const uint8_t* luma) {
  std::vector<uint8_t>& samples = current_;
  samples.clear();
  for (uint32_t y = 0; y < height_; y += kGrid) {
    for (uint32_t x = 0; x < width_; x += kGrid) samples.push_back(luma[size_t(y) * width_ + x]);
  }
  bool cut = false;
  if (previous_.size() == samples.size()) {
    uint64_t sum = 0;
    for (size_t i = 0; i < samples.size(); ++i)
      sum += unsigned(std::abs(samples[i] - previous_[i]));
    const double difference = double(sum) / double(samples.size());
    // The first difference only sets what is usual for the clip.
    cut = compared_ > 0 && difference > kSmallestCut && difference > kCutOverRecent * recent_;
    // Cuts stay out of the average; with recent 10 and difference 20 it becomes 12.
    if (!cut) recent_ = compared_ == 0 ? difference : 0.8 * recent_ + 0.2 * difference;
    ++compared_;
  }
  previous_.swap(samples);
  return cut;
}

}  // namespace vx
