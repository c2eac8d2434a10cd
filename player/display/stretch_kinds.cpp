/*
 * Turns a device's capability flags into a mask of allowed stretch kinds, classifies a size change
 * in one dimension as a single kind, and checks a requested destination size against an allowed
 * mask. Width kinds are the height kinds shifted four bits left, so one classification serves both
 * dimensions.
 */
#include "player/display/stretch_kinds.h"

namespace vx {

namespace {

// Width kinds sit four bits above the height kinds of the same order.
constexpr int kWidthShift = 4;
constexpr uint32_t kWholeReductionBoth = kHeightWholeReduction;
// A free kind also sets the whole-number kind, because free scaling covers whole-number ratios.
constexpr uint32_t kFreeReductionBoth = kHeightFreeReduction | kHeightWholeReduction;
constexpr uint32_t kWholeEnlargementBoth = kHeightWholeEnlargement;
constexpr uint32_t kFreeEnlargementBoth = kHeightFreeEnlargement | kHeightWholeEnlargement;

uint32_t DimensionKinds(bool stretch, bool stretch_whole, bool shrink, bool shrink_whole) {
  uint32_t kinds = 0;
  if (stretch) kinds |= kFreeEnlargementBoth;
  if (stretch_whole) kinds |= kWholeEnlargementBoth;
  if (shrink) kinds |= kFreeReductionBoth;
  if (shrink_whole) kinds |= kWholeReductionBoth;
  return kinds;
}

}  // namespace

uint32_t AllowedStretchKinds(const StretchCapabilities& c) {
  // Example: stretch_x alone gives 0x4000000 | 0x8000000 = 0xC000000, which shifts to 0xC0000000.
  return DimensionKinds(c.stretch_x, c.stretch_x_whole, c.shrink_x, c.shrink_x_whole)
             << kWidthShift |
         DimensionKinds(c.stretch_y, c.stretch_y_whole, c.shrink_y, c.shrink_y_whole);
}

uint32_t HeightStretchKind(uint32_t source, uint32_t target) {
  if (target == source) return 0;
  // Divisibility is tested before direction: 100 to 300 is a whole enlargement, 300 to 100 a whole
  // reduction, and 100 to 150 a free enlargement.
  if (source != 0 && target % source == 0) return kHeightWholeEnlargement;
  if (target != 0 && source % target == 0) return kHeightWholeReduction;
  return target > source ? kHeightFreeEnlargement : kHeightFreeReduction;
}

AcceptedSize AcceptDestinationSize(uint32_t source_width, uint32_t source_height,
                                   uint32_t current_width, uint32_t current_height,
                                   uint32_t target_width, uint32_t target_height,
                                   uint32_t allowed) {
  const uint32_t width_kind = HeightStretchKind(source_width, target_width) << kWidthShift;
  const uint32_t height_kind = HeightStretchKind(source_height, target_height);
  // An unchanged dimension (kind 0) is always accepted. `both` is true only when neither dimension
  // fell back to its current size.
  const bool width_ok = width_kind == 0 || (allowed & width_kind) != 0;
  const bool height_ok = height_kind == 0 || (allowed & height_kind) != 0;
  return {width_ok ? target_width : current_width, height_ok ? target_height : current_height,
          width_ok && height_ok};
}

}  // namespace vx
