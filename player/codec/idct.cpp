/*
 * Dequantises the 64 coefficients, each times its factor then shifted right 11, and transforms the
 * result in place: first down each of the 8 columns, then along each row. Each row's 8 samples are
 * rounded with (y + 127) >> 8 as soon as that row is transformed. All sums and products wrap
 * through unsigned casts.
 */
#include "player/codec/idct.h"

namespace vx {

namespace {

// Two's-complement wrapping arithmetic without signed-overflow undefined behaviour.
inline int32_t Add(int32_t a, int32_t b) {
  return int32_t(uint32_t(a) + uint32_t(b));
}
inline int32_t Sub(int32_t a, int32_t b) {
  return int32_t(uint32_t(a) - uint32_t(b));
}
inline int32_t MulShift(int32_t a, int32_t factor) {
  // The product wraps as unsigned; the shift then acts on the signed result, so a negative product
  // rounds toward minus infinity.
  return int32_t(uint32_t(a) * uint32_t(factor)) >> 11;
}

// The one-dimensional transform of x[0], x[stride], ..., x[7 * stride], in place.
inline void Transform(int32_t* x, int stride) {
  const int32_t x0 = x[0], x1 = x[stride], x2 = x[2 * stride], x3 = x[3 * stride];
  const int32_t x4 = x[4 * stride], x5 = x[5 * stride], x6 = x[6 * stride], x7 = x[7 * stride];
  const int32_t t0 = Add(x0, x4);
  const int32_t t1 = Sub(x0, x4);
  const int32_t t2 = Add(x2, x6);
  const int32_t t3 = Sub(MulShift(Sub(x2, x6), 2896), t2);
  const int32_t e0 = Add(t0, t2), e3 = Sub(t0, t2), e1 = Add(t1, t3), e2 = Sub(t1, t3);
  const int32_t s0 = Add(x5, x3), d0 = Sub(x5, x3), s1 = Add(x1, x7), d1 = Sub(x1, x7);
  const int32_t o0 = Add(s1, s0);
  const int32_t b = MulShift(Add(d1, d0), 3784);
  const int32_t o2 = Add(Sub(MulShift(d0, -5352), o0), b);
  const int32_t o3 = Sub(MulShift(Sub(s1, s0), 2896), o2);
  const int32_t o4 = Add(Sub(MulShift(d1, 2217), b), o3);
  x[0] = Add(e0, o0);
  x[7 * stride] = Sub(e0, o0);
  x[stride] = Add(e1, o2);
  x[6 * stride] = Sub(e1, o2);
  x[2 * stride] = Add(e2, o3);
  x[5 * stride] = Sub(e2, o3);
  x[4 * stride] = Add(e3, o4);
  x[3 * stride] = Sub(e3, o4);
}

}  // namespace

void InverseDct(const int16_t coefficients[64], const int32_t factors[64], int32_t samples[64]) {
  // Worked number: coefficient 3 with factor 65536 gives 196608 >> 11 = 96.
  for (int k = 0; k < 64; ++k) samples[k] = MulShift(coefficients[k], factors[k]);
  for (int column = 0; column < 8; ++column) {
    int32_t* x = samples + column;
    // A column with no AC energy transforms to its DC value in every row.
    if ((x[8] | x[16] | x[24] | x[32] | x[40] | x[48] | x[56]) == 0) {
      // Copying the DC value gives the same result as Transform would: with inputs 1-7 at zero,
      // every even term equals x0 and every odd term is zero.
      for (int row = 1; row < 8; ++row) x[8 * row] = x[0];
      continue;
    }
    Transform(x, 8);
  }
  for (int row = 0; row < 8; ++row) {
    int32_t* x = samples + 8 * row;
    Transform(x, 1);
    // Worked number: y = 1280 gives 1407 >> 8 = 5, and y = 129 gives 256 >> 8 = 1. Results outside
    // 0-255 are left as they are.
    for (int column = 0; column < 8; ++column) x[column] = Add(x[column], 127) >> 8;
  }
}

}  // namespace vx
