/*
 * Finds a full-pel vector by weighing candidates at the sum of absolute differences plus
 * rate_weight times the vector's bits, the zero vector costing its differences alone: first the
 * given starts, then a square grid of full_range, then a walk to the best of eight neighbours
 * until none improves or refine_steps run out. A generation counter marks vectors already weighed
 * so each is costed once per search, and every candidate must lie within 15 in each direction and
 * wholly inside the reference.
 */
#include "player/encoder/motion_search.h"

#include <cstdlib>

#include "player/codec/block_ops.h"
#include "player/encoder/block_modes.h"

namespace vx {

namespace {

constexpr int kLargestOffset = 15;

}  // namespace

bool MotionSearch::Inside(uint32_t x, uint32_t y, MotionVector v) const {
  if (std::abs(v.dx) > kLargestOffset || std::abs(v.dy) > kLargestOffset) return false;
  const int64_t left = int64_t(x) + v.dx, top = int64_t(y) + v.dy;
  // Checks the block's far edges too: in a plane 64 wide, left 56 is the last place that fits.
  return left >= 0 && top >= 0 && left + 8 <= width_ && top + 8 <= height_;
}

void MotionSearch::Fetch(uint32_t x, uint32_t y, MotionVector v, uint8_t block[64]) const {
  const uint8_t* at = reference_ + (int64_t(y) + v.dy) * width_ + int64_t(x) + v.dx;
  CopyBlock(block, 8, at, width_);
}

double MotionSearch::Cost(const uint8_t source[64], uint32_t x, uint32_t y, MotionVector v,
                          double rate_weight) const {
  const uint8_t* at = reference_ + (int64_t(y) + v.dy) * width_ + int64_t(x) + v.dx;
  const unsigned sad = block_sad_(source, at, width_);
  return sad + (v.dx == 0 && v.dy == 0 ? 0 : rate_weight * MotionBits(v.dx, v.dy));
}

MotionVector MotionSearch::Search(const uint8_t source[64], uint32_t x, uint32_t y,
                                  std::initializer_list<MotionVector> starts,
                                  const MotionSearchSettings& settings) {
  MotionVector best;
  double best_cost = Cost(source, x, y, best, settings.rate_weight);
  // The walk comes back to vectors it has weighed; each is weighed once.
  ++generation_;
  const auto visit = [&](MotionVector v) {
    uint32_t& mark = visited_[(v.dy + kLargestOffset) * kSpan + v.dx + kLargestOffset];
    if (mark == generation_) return false;
    mark = generation_;
    return true;
  };
  visit(best);
  auto consider = [&](MotionVector v) {
    if (!Inside(x, y, v) || !visit(v)) return false;
    const double cost = Cost(source, x, y, v, settings.rate_weight);
    // Ties keep the earlier vector, so the zero vector beats later ones of equal cost.
    if (cost >= best_cost) return false;
    best_cost = cost;
    best = v;
    return true;
  };
  for (MotionVector v : starts) consider(v);
  for (int dy = -settings.full_range; dy <= settings.full_range; ++dy) {
    for (int dx = -settings.full_range; dx <= settings.full_range; ++dx) consider({dx, dy});
  }
  static constexpr MotionVector kSteps[] = {{-1, 0},  {1, 0},  {0, -1}, {0, 1},
                                            {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
  for (int walk = 0; walk < settings.refine_steps; ++walk) {
    const MotionVector centre = best;
    for (MotionVector step : kSteps) consider({centre.dx + step.dx, centre.dy + step.dy});
    // No neighbour improved, so the walk has reached a local minimum.
    if (best == centre) break;
  }
  return best;
}

}  // namespace vx
