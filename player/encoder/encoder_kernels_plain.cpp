// The encoder's plain kernels. On a 32-bit x86 build this file is compiled with
// -ffloat-store: each product and each sum below is a variable of its own, so that x87
// arithmetic rounds it to float as SSE does, and every level gives the same floats.
#include <cstdlib>

#include "player/encoder/encoder_kernels.h"

namespace vx {

void ProjectPlain(const float in[64], const float weights[8][8], float scale, float out[64]) {
  for (int u = 0; u < 8; ++u) {
    for (int n = 0; n < 8; ++n) {
      float sum = 0;
      for (int m = 0; m < 8; ++m) {
        const float product = in[8 * m + n] * weights[u][m];
        sum = sum + product;
      }
      const float scaled = sum * scale;
      out[8 * u + n] = scaled;
    }
  }
}

unsigned BlockSadPlain(const uint8_t source[64], const uint8_t* at, ptrdiff_t pitch) {
  unsigned sad = 0;
  for (int row = 0; row < 8; ++row, at += pitch) {
    for (int column = 0; column < 8; ++column) {
      sad += unsigned(std::abs(source[8 * row + column] - at[column]));
    }
  }
  return sad;
}

}  // namespace vx
