// Full-pel motion search for one 8x8 block in the previous picture. Only places that
// lie wholly inside the plane are tried, which also keeps every vector within the
// decoder's source rule.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "player/encoder/encoder_kernels.h"

namespace vx {

struct MotionVector {
  int dx = 0, dy = 0;
  bool operator==(const MotionVector&) const = default;
};

struct MotionSearchSettings {
  int full_range = 0;      // every vector within this distance is tried (0: none)
  int refine_steps = 32;   // steps of the walk to better neighbours from the best start
  double rate_weight = 4;  // sum of absolute differences per bit of the vector
};

class MotionSearch {
 public:
  // `reference`: width x height samples, rows of `width`.
  MotionSearch(const uint8_t* reference, uint32_t width, uint32_t height)
      : reference_(reference),
        width_(width),
        height_(height),
        block_sad_(CurrentEncoderKernels().block_sad) {}

  // The best vector for the block `source` (64 samples) at (x, y), starting from
  // `starts` (the zero vector is always among them).
  MotionVector Search(const uint8_t source[64], uint32_t x, uint32_t y,
                      std::initializer_list<MotionVector> starts,
                      const MotionSearchSettings& settings);

  // The 64 samples at (x + dx, y + dy).
  void Fetch(uint32_t x, uint32_t y, MotionVector v, uint8_t block[64]) const;
  bool Inside(uint32_t x, uint32_t y, MotionVector v) const;

 private:
  double Cost(const uint8_t source[64], uint32_t x, uint32_t y, MotionVector v,
              double rate_weight) const;

  static constexpr int kSpan = 31;  // vectors -15..15 in each direction

  const uint8_t* reference_;
  uint32_t width_, height_;
  BlockSadKernel* block_sad_;  // taken once, at the level of the search's start
  // Vectors weighed in the current search carry its generation.
  uint32_t visited_[kSpan * kSpan] = {};
  uint32_t generation_ = 0;
};

}  // namespace vx
