// Sample copy for the planar 4:2:0 destination (code 15).
#pragma once

#include <cstdint>

namespace vx {

// dest[i] = source[(phase + i) >> shift] for i < count: shift 0 copies, shift 1 repeats
// each sample twice (phase 1 starts on the second copy of source[0]).
void CopySamples(const uint8_t* source, uint8_t* dest, int count, int phase, int shift);

}  // namespace vx
