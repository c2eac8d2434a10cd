/*
 * Builds the forward transform as a projection onto the basis vectors of the decoder's inverse
 * transform, each found by passing a unit vector through InverseTransform. ForwardDct projects
 * down the columns, transposes, then projects along the rows. QuantiseDct and the step functions
 * work from the same quantiser factors, read as multiples of 1/2048, and the basis lengths.
 */
#include "player/encoder/forward_dct.h"

#include <cmath>

#include "player/encoder/encoder_kernels.h"

namespace vx {

namespace {

// The decoder's one-dimensional transform without its integer shifts.
void InverseTransform(const double x[8], double y[8]) {
  const double c2896 = 2896 / 2048.0, c3784 = 3784 / 2048.0;
  const double c5352 = -5352 / 2048.0, c2217 = 2217 / 2048.0;
  const double t0 = x[0] + x[4], t1 = x[0] - x[4], t2 = x[2] + x[6];
  const double t3 = (x[2] - x[6]) * c2896 - t2;
  const double e0 = t0 + t2, e3 = t0 - t2, e1 = t1 + t3, e2 = t1 - t3;
  const double s0 = x[5] + x[3], d0 = x[5] - x[3], s1 = x[1] + x[7], d1 = x[1] - x[7];
  const double o0 = s1 + s0, b = (d1 + d0) * c3784;
  const double o2 = d0 * c5352 - o0 + b;
  const double o3 = (s1 - s0) * c2896 - o2;
  const double o4 = d1 * c2217 - b + o3;
  y[0] = e0 + o0, y[7] = e0 - o0, y[1] = e1 + o2, y[6] = e1 - o2;
  y[2] = e2 + o3, y[5] = e2 - o3, y[4] = e3 + o4, y[3] = e3 - o4;
}

// Basis vectors of the inverse transform (orthogonal, of unequal lengths) scaled
// for projection: basis[i][n] / |basis[i]|^2, and the lengths themselves.
struct Basis {
  float project[8][8];
  double length[8];
  Basis() {
    for (int i = 0; i < 8; ++i) {
      double unit[8] = {}, vector[8];
      unit[i] = 1;
      InverseTransform(unit, vector);
      double square = 0;
      for (double v : vector) square += v * v;
      length[i] = std::sqrt(square);
      // Dividing by the squared length, not the length, makes each projection the coefficient
      // that, times its basis vector, rebuilds that part of the samples.
      for (int n = 0; n < 8; ++n) project[i][n] = float(vector[n] / square);
    }
  }
};

const Basis& TheBasis() {
  // A function-local static, built once on first use; C++ makes concurrent first calls wait for
  // that one construction.
  static const Basis basis;
  return basis;
}

// Transposes an 8x8 block.
void Turn(const float in[64], float out[64]) {
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) out[8 * c + r] = in[8 * r + c];
  }
}

}  // namespace

void ForwardDct(const int16_t samples[64], float a[64]) {
  const Basis& basis = TheBasis();
  ProjectKernel* const project = CurrentEncoderKernels().project;
  float values[64], columns[64], turned[64], rows[64];
  for (int k = 0; k < 64; ++k) values[k] = float(samples[k]);
  project(values, basis.project, 1, columns);  // [frequency u][column n]
  Turn(columns, turned);                       // [column n][frequency u]
  // The row pass of the inverse divides by 256.
  project(turned, basis.project, 256, rows);  // [frequency v][frequency u]
  Turn(rows, a);
}

void QuantiseDct(const float a[64], const int32_t factors[64], float deadzone,
                 int16_t coefficients[64]) {
  for (int k = 0; k < 64; ++k) {
    const float value = a[k] * (2048.0f / float(factors[k]));
    // The DC value gets 0.5 so it rounds to nearest, AC values the deadzone: value -2.6 with
    // deadzone 0.3 gives magnitude 2.9, level 2, coefficient -2.
    float magnitude = (value < 0 ? -value : value) + (k == 0 ? 0.5f : deadzone);
    magnitude = magnitude < 32767.0f ? magnitude : 32767.0f;
    const int16_t level = int16_t(magnitude);
    coefficients[k] = value < 0 ? int16_t(-level) : level;
  }
}

double CoefficientStep(const int32_t factors[64], int k) {
  const Basis& basis = TheBasis();
  // One level's size: factor / 2048 in dequantised units, times the lengths of the row and column
  // basis vectors to reach the orthonormal scale, over the 256 the row pass divides by.
  return factors[k] / 2048.0 * basis.length[k / 8] * basis.length[k % 8] / 256;
}

double QuantiserStep(const int32_t factors[64]) {
  const Basis& basis = TheBasis();
  double sum = 0;
  for (int k = 1; k < 64; ++k) {
    sum += factors[k] / 2048.0 * basis.length[k / 8] * basis.length[k % 8] / 256;
  }
  return sum / 63;
}

}  // namespace vx
