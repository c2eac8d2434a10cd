/*
 * Radix-2 FFT over split real and imaginary arrays. Init builds the bit-reversal permutation and,
 * for each stage span h, the h twiddles stored from index h - 1. The spans 1, 2, 4 and up to
 * points / 2 therefore fill points - 1 entries of one array. Run expects its input already placed
 * in bit-reversed order and applies the butterfly stages from span 1 up to span points / 2.
 */
#include "player/codec/audio_fft.h"

#include <cmath>
#include <numbers>

namespace vx {

void AudioFft::Init(size_t points) {
  points_ = points;
  unsigned bits = 0;
  while ((size_t{1} << bits) < points) ++bits;
  for (size_t j = 0; j < points; ++j) {
    size_t reversed = 0;
    // For 8 points (3 bits), 1 = 001 maps to 100 = 4, and 3 = 011 maps to 110 = 6.
    for (unsigned bit = 0; bit < bits; ++bit) reversed |= ((j >> bit) & 1) << (bits - 1 - bit);
    reversed_[j] = static_cast<uint16_t>(reversed);
  }
  for (size_t span = 1; span < points; span *= 2) {
    for (size_t k = 0; k < span; ++k) {
      const double angle = std::numbers::pi * double(k) / double(span);
      twiddle_real_[span - 1 + k] = static_cast<float>(std::cos(angle));
      twiddle_imag_[span - 1 + k] = static_cast<float>(std::sin(angle));
    }
  }
}

void AudioFft::Run() {
  const size_t points = points_;
  float* __restrict re = real_;
  float* __restrict im = imag_;
  // Span 1 needs no multiplications.
  for (size_t i = 0; i < points; i += 2) {
    const float a_re = re[i], a_im = im[i], b_re = re[i + 1], b_im = im[i + 1];
    re[i] = a_re + b_re;
    im[i] = a_im + b_im;
    re[i + 1] = a_re - b_re;
    im[i + 1] = a_im - b_im;
  }
  for (size_t span = 2; span < points; span *= 2) {
    const float* __restrict w_re = twiddle_real_ + span - 1;
    const float* __restrict w_im = twiddle_imag_ + span - 1;
    for (size_t group = 0; group < points; group += 2 * span) {
      float* __restrict a_re = re + group;
      float* __restrict a_im = im + group;
      float* __restrict b_re = re + group + span;
      float* __restrict b_im = im + group + span;
      for (size_t k = 0; k < span; ++k) {
        // t = b x w, computed as a complex product. The pair then becomes a + t and a - t, done in
        // place.
        const float t_re = b_re[k] * w_re[k] - b_im[k] * w_im[k];
        const float t_im = b_re[k] * w_im[k] + b_im[k] * w_re[k];
        b_re[k] = a_re[k] - t_re;
        b_im[k] = a_im[k] - t_im;
        a_re[k] += t_re;
        a_im[k] += t_im;
      }
    }
  }
}

}  // namespace vx
