// Unnormalised complex FFT with the positive exponent, w[m] = sum W[j] e^(+2 pi i jm / M),
// for the audio transforms. Power-of-two lengths up to 2048; tables are filled once per
// length. Data lives in split real and imaginary arrays so the butterflies vectorise.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vx {

class AudioFft {
 public:
  static constexpr size_t kMaxPoints = 2048;

  // points: a power of two from 2 to kMaxPoints.
  void Init(size_t points);
  size_t points() const { return points_; }

  // Input goes in bit-reversed order: W[j] belongs at index reversed(j). The callers'
  // rotations write there directly, which saves a separate permutation pass.
  size_t reversed(size_t j) const { return reversed_[j]; }
  float* real() { return real_; }
  float* imag() { return imag_; }

  // Transforms real()/imag() in place; the result is in natural order.
  void Run();

 private:
  size_t points_ = 0;
  uint16_t reversed_[kMaxPoints];
  // Stage with butterfly span h keeps its h twiddles e^(i pi k / h) from index h - 1.
  float twiddle_real_[kMaxPoints];
  float twiddle_imag_[kMaxPoints];
  alignas(32) float real_[kMaxPoints];
  alignas(32) float imag_[kMaxPoints];
};

}  // namespace vx
