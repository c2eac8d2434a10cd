// Dequantisation factors: 16 intra and 16 inter tables of 64 factors in raster
// order, selected by a 4-bit quantiser index. 65536 stands for 32 after the >> 11
// of dequantisation.
#pragma once

#include <cstdint>

namespace vx {

const int32_t* IntraQuantiser(unsigned quantiser);
const int32_t* InterQuantiser(unsigned quantiser);

}  // namespace vx
