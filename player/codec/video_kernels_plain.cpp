// The plain kernels that have no home of their own in block_ops.h or idct.h.
#include "player/codec/video_kernel_list.h"

namespace vx {

void PutSamplesPlain(uint8_t* out, ptrdiff_t pitch, const int32_t samples[64]) {
  for (int row = 0; row < 8; ++row) {
    for (int column = 0; column < 8; ++column) {
      out[row * pitch + column] = uint8_t(samples[8 * row + column]);
    }
  }
}

void AddSamplesPlain(uint8_t block[64], const int32_t samples[64]) {
  for (int k = 0; k < 64; ++k) block[k] = uint8_t(block[k] + samples[k]);
}

void AddResiduePlain(uint8_t block[64], const uint8_t residue[64]) {
  for (int k = 0; k < 64; ++k) block[k] = uint8_t(block[k] + residue[k]);
}

}  // namespace vx
