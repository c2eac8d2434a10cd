// Spots a change of scene: the mean absolute difference of the luma, sampled on a
// coarse grid, jumps well above both a fixed level and its recent average.
#pragma once

#include <cstdint>
#include <vector>

namespace vx {

class SceneCutDetector {
 public:
  SceneCutDetector(uint32_t width, uint32_t height) : width_(width), height_(height) {}

  // Looks at the next picture's luma (width x height); true when it starts a new scene.
  bool Next(const uint8_t* luma);

 private:
  uint32_t width_, height_;
  std::vector<uint8_t> previous_, current_;  // coarse grids of luma
  double recent_ = 0;                        // running average of the difference outside cuts
  uint64_t compared_ = 0;
};

}  // namespace vx
