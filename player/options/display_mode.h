// /D: a display resolution (code mod 100) and the colour depths to try (code / 100).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace vx {

struct DisplayMode {
  int32_t width = 0;
  int32_t height = 0;
  int32_t depth_code = 0;
  std::vector<int> depths;  // bits per pixel, in the order they are tried
};

// None for a code outside the tables.
std::optional<DisplayMode> DisplayModeOf(int32_t code);

}  // namespace vx
