#include "player/codec/audio_transform.h"

#include <cmath>
#include <numbers>

namespace vx {
namespace {

struct Complex {
  float re;
  float im;
};

}  // namespace

void AudioTransform::Init(size_t length, AudioVariant variant) {
  length_ = length;
  variant_ = variant;
  const size_t half = length / 2;
  fft_.Init(half);
  for (size_t j = 0; j < half; ++j) {
    const double angle = 2 * std::numbers::pi * double(j) / double(length);
    real_rotation_[j] = {float(std::cos(angle)), float(std::sin(angle))};
  }
  if (variant == AudioVariant::kDct) {
    for (size_t j = 0; j <= half; ++j) {
      const double angle = std::numbers::pi * double(j) / (2.0 * double(length));
      cosine_rotation_[j] = {float(std::cos(angle)), float(std::sin(angle))};
    }
  }
}

void AudioTransform::Inverse(float* values) {
  if (variant_ == AudioVariant::kDct) {
    InverseDct(values);
  } else {
    InverseRdft(values);
  }
}

// y[n] = sum(j = 0..N-1) Z[j] e^(2 pi i jn / N) with Z[N-j] = conj(Z[j]). Even and odd
// outputs become the real and imaginary parts of one N/2-point transform of
//   W[j] = E[j] + i O[j],  E[j] = Z[j] + conj(Z[N/2-j]),  O[j] = (Z[j] - conj(Z[N/2-j])) w^j.
template <class Spectrum>
void AudioTransform::HermitianToReal(Spectrum doubled_spectrum) {
  const size_t half = length_ / 2;
  float* re = fft_.real();
  float* im = fft_.imag();
  for (size_t j = 0; j < half; ++j) {
    const Complex z = doubled_spectrum(j);
    const Complex mirror = doubled_spectrum(half - j);
    const Complex sum = {z.re + mirror.re, z.im - mirror.im};
    const Complex difference = {z.re - mirror.re, z.im + mirror.im};
    const Rotation w = real_rotation_[j];
    const Complex odd = {difference.re * w.cos - difference.im * w.sin,
                         difference.re * w.sin + difference.im * w.cos};
    const size_t slot = fft_.reversed(j);
    re[slot] = 0.5f * (sum.re - odd.im);
    im[slot] = 0.5f * (sum.im + odd.re);
  }
  fft_.Run();
}

void AudioTransform::InverseRdft(float* values) {
  const size_t half = length_ / 2;
  HermitianToReal([values, half](size_t j) -> Complex {
    if (j == 0) return {values[0], 0};
    if (j == half) return {values[1], 0};
    return {values[2 * j], -values[2 * j + 1]};
  });
  const float* re = fft_.real();
  const float* im = fft_.imag();
  for (size_t m = 0; m < half; ++m) {
    values[2 * m] = re[m];
    values[2 * m + 1] = im[m];
  }
}

// With v[n] = y[2n] and v[N-1-n] = y[2n+1], v is the real inverse DFT of
// Z[j] = e^(pi i j / 2N) (c[j] - i c[N-j]) / 2, Z[0] = c[0], Z[N/2] = c[N/2] / sqrt(2).
void AudioTransform::InverseDct(float* values) {
  const size_t length = length_;
  const size_t half = length / 2;
  const Rotation* rotation = cosine_rotation_;
  HermitianToReal([values, length, half, rotation](size_t j) -> Complex {
    if (j == 0) return {2 * values[0], 0};
    if (j == half) return {std::numbers::sqrt2_v<float> * values[half], 0};
    const float a = values[j];
    const float b = -values[length - j];
    const Rotation r = rotation[j];
    return {a * r.cos - b * r.sin, a * r.sin + b * r.cos};
  });
  const float* re = fft_.real();
  const float* im = fft_.imag();
  const size_t quarter = half / 2;
  for (size_t m = 0; m < quarter; ++m) {
    values[4 * m] = re[m];
    values[4 * m + 2] = im[m];
  }
  for (size_t m = quarter; m < half; ++m) {
    values[2 * length - 1 - 4 * m] = re[m];
    values[2 * length - 3 - 4 * m] = im[m];
  }
}

}  // namespace vx
