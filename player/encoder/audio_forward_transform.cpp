#include "player/encoder/audio_forward_transform.h"

#include <cmath>
#include <numbers>

namespace vx {

AudioForwardTransform::AudioForwardTransform(size_t length, AudioVariant variant)
    : length_(length),
      variant_(variant),
      fft_(std::make_unique<AudioFft>()),
      spectrum_(length / 2 + 1),
      reordered_(length) {
  fft_->Init(length / 2);
}

void AudioForwardTransform::Forward(const float* values, float* coefficients) {
  if (variant_ == AudioVariant::kDct) {
    ForwardDct(values, coefficients);
  } else {
    ForwardRdft(values, coefficients);
  }
}

// Packs w[m] = x[2m] + i x[2m+1] and takes its N/2-point DFT W (as the conjugate of the
// positive-exponent FFT of conj(w)); then X[j] = E[j] + e^(-2 pi i j / N) O[j] with
// E[j] = (W[j] + conj(W[N/2-j])) / 2 and O[j] = (W[j] - conj(W[N/2-j])) / 2i.
void AudioForwardTransform::RealDft(const float* samples) {
  const size_t half = length_ / 2;
  float* re = fft_->real();
  float* im = fft_->imag();
  for (size_t m = 0; m < half; ++m) {
    re[fft_->reversed(m)] = samples[2 * m];
    im[fft_->reversed(m)] = -samples[2 * m + 1];
  }
  fft_->Run();
  for (size_t j = 0; j <= half; ++j) {
    const size_t k = j % half;
    const size_t mirror = (half - j) % half;
    const Complex w = {re[k], -double(im[k])};
    const Complex w_mirror = {re[mirror], double(im[mirror])};  // conj(W[N/2-j])
    const Complex even = {(w.re + w_mirror.re) / 2, (w.im + w_mirror.im) / 2};
    const Complex odd = {(w.im - w_mirror.im) / 2, -(w.re - w_mirror.re) / 2};
    const double angle = -2 * std::numbers::pi * double(j) / double(length_);
    const double c = std::cos(angle), s = std::sin(angle);
    spectrum_[j] = {even.re + odd.re * c - odd.im * s, even.im + odd.re * s + odd.im * c};
  }
}

// The decoder's y[k] sums c[2j] cos + c[2j+1] sin over the half spectrum, so each
// coefficient is 2/N times the matching DFT part (the sine part with the opposite sign).
void AudioForwardTransform::ForwardRdft(const float* values, float* coefficients) {
  RealDft(values);
  const size_t half = length_ / 2;
  const double scale = 2.0 / double(length_);
  coefficients[0] = float(scale * spectrum_[0].re);
  coefficients[1] = float(scale * spectrum_[half].re);
  for (size_t j = 1; j < half; ++j) {
    coefficients[2 * j] = float(scale * spectrum_[j].re);
    coefficients[2 * j + 1] = float(-scale * spectrum_[j].im);
  }
}

// X[j] = sum(k) y[k] cos(pi j (k + 1/2) / N) = Re(e^(-pi i j / 2N) V[j]), V the DFT of
// v[n] = y[2n], v[N-1-n] = y[2n+1]; the decoder's sum weighs c[0] by 1 and the others by
// N/2 against this, so c[0] = X[0] / N and c[j] = 2 X[j] / N.
void AudioForwardTransform::ForwardDct(const float* values, float* coefficients) {
  const size_t half = length_ / 2;
  for (size_t n = 0; n < half; ++n) {
    reordered_[n] = values[2 * n];
    reordered_[length_ - 1 - n] = values[2 * n + 1];
  }
  RealDft(reordered_.data());
  for (size_t j = 0; j < length_; ++j) {
    const Complex v =
        j <= half ? spectrum_[j] : Complex{spectrum_[length_ - j].re, -spectrum_[length_ - j].im};
    const double angle = -std::numbers::pi * double(j) / (2.0 * double(length_));
    const double x = v.re * std::cos(angle) - v.im * std::sin(angle);
    coefficients[j] = float(x * (j == 0 ? 1.0 : 2.0) / double(length_));
  }
}

}  // namespace vx
