// Fixed orders of the 64 positions (row x 8 + column) of an 8x8 block.
#pragma once

#include <cstdint>

namespace vx {

// The 16 scan paths of RUN blocks: path k lists the positions in the order runs fill them.
extern const uint8_t kRunScanPaths[16][64];

// Coefficient scan order: scan position -> raster position.
extern const uint8_t kCoefficientScan[64];

}  // namespace vx
