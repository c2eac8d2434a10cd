// Stretch kinds: how a picture may be shown at another size, per dimension, as bits of
// the display-buffer creation flags and of the hardware's allowed masks.
#pragma once

#include <cstdint>

namespace vx {

inline constexpr uint32_t kHeightFreeReduction = 0x1000000;
inline constexpr uint32_t kHeightWholeReduction = 0x2000000;
inline constexpr uint32_t kHeightFreeEnlargement = 0x4000000;
inline constexpr uint32_t kHeightWholeEnlargement = 0x8000000;
inline constexpr uint32_t kWidthFreeReduction = 0x10000000;
inline constexpr uint32_t kWidthWholeReduction = 0x20000000;
inline constexpr uint32_t kWidthFreeEnlargement = 0x40000000;
inline constexpr uint32_t kWidthWholeEnlargement = 0x80000000u;
inline constexpr uint32_t kHeightStretchKinds = 0x0F000000;
inline constexpr uint32_t kWidthStretchKinds = 0xF0000000u;
inline constexpr uint32_t kAllStretchKinds = kHeightStretchKinds | kWidthStretchKinds;

// What a device says it can do when showing a surface at another size (overlay or blit
// capabilities). Free stretching or shrinking includes the whole-number kind.
struct StretchCapabilities {
  bool stretch_x = false, stretch_x_whole = false;
  bool shrink_x = false, shrink_x_whole = false;
  bool stretch_y = false, stretch_y_whole = false;
  bool shrink_y = false, shrink_y_whole = false;
};

uint32_t AllowedStretchKinds(const StretchCapabilities& capabilities);

// True when every wanted kind is among the allowed ones.
inline bool StretchKindsAllowed(uint32_t wanted, uint32_t allowed) {
  return (wanted & kAllStretchKinds & ~allowed) == 0;
}

// The kind of showing `source` pixels as `target` pixels in one dimension, as the height
// bit (0 when they are equal). Whole-number kinds win over free ones.
uint32_t HeightStretchKind(uint32_t source, uint32_t target);

struct AcceptedSize {
  uint32_t width = 0, height = 0;
  bool both = false;
};

// Each dimension takes its target when its kind is allowed and keeps `current` otherwise.
AcceptedSize AcceptDestinationSize(uint32_t source_width, uint32_t source_height,
                                   uint32_t current_width, uint32_t current_height,
                                   uint32_t target_width, uint32_t target_height, uint32_t allowed);

}  // namespace vx
