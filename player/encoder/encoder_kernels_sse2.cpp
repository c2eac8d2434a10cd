// The encoder's SSE2 kernels. Compiled with -msse2: nothing here may be inlined into code
// the plain level runs.
#include <emmintrin.h>

#include "player/encoder/encoder_kernels.h"

namespace vx {

// Four columns at a time; each lane adds its products in the plain code's order.
void ProjectSse2(const float in[64], const float weights[8][8], float scale, float out[64]) {
  __m128 rows[16];
  for (int k = 0; k < 16; ++k) rows[k] = _mm_loadu_ps(in + 4 * k);
  const __m128 factor = _mm_set1_ps(scale);
  for (int u = 0; u < 8; ++u) {
    __m128 low = _mm_setzero_ps(), high = _mm_setzero_ps();
    for (int m = 0; m < 8; ++m) {
      const __m128 weight = _mm_set1_ps(weights[u][m]);
      low = _mm_add_ps(low, _mm_mul_ps(rows[2 * m], weight));
      high = _mm_add_ps(high, _mm_mul_ps(rows[2 * m + 1], weight));
    }
    _mm_storeu_ps(out + 8 * u, _mm_mul_ps(low, factor));
    _mm_storeu_ps(out + 8 * u + 4, _mm_mul_ps(high, factor));
  }
}

// Two rows per 16-byte difference.
unsigned BlockSadSse2(const uint8_t source[64], const uint8_t* at, ptrdiff_t pitch) {
  __m128i sum = _mm_setzero_si128();
  for (int row = 0; row < 8; row += 2, at += 2 * pitch) {
    const __m128i wanted = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 8 * row));
    const __m128i found =
        _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)),
                           _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at + pitch)));
    sum = _mm_add_epi64(sum, _mm_sad_epu8(wanted, found));
  }
  return unsigned(_mm_cvtsi128_si32(sum) + _mm_cvtsi128_si32(_mm_srli_si128(sum, 8)));
}

}  // namespace vx
