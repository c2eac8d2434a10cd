#include "tests/audio/audio_reference.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vx {
namespace {

// cos(2 pi i / period) for i = 0..period-1: every angle below is a multiple of it.
std::vector<double> CosineTable(size_t period) {
  std::vector<double> table(period);
  for (size_t i = 0; i < period; ++i)
    table[i] = std::cos(2 * std::numbers::pi * double(i) / double(period));
  return table;
}

// y[k] = (c[0] + c[1] cos(pi k)) / 2 + sum c[2j] cos(2 pi jk / N) + c[2j+1] sin(2 pi jk / N)
std::vector<double> InverseRdft(const std::vector<double>& c) {
  const size_t n = c.size();
  const std::vector<double> cosine = CosineTable(n);
  std::vector<double> y(n);
  for (size_t k = 0; k < n; ++k) {
    double sum = (c[0] + c[1] * (k % 2 ? -1.0 : 1.0)) / 2;
    for (size_t j = 1; j < n / 2; ++j) {
      const size_t angle = j * k % n;
      sum += c[2 * j] * cosine[angle] + c[2 * j + 1] * cosine[(angle + 3 * n / 4) % n];
    }
    y[k] = sum;
  }
  return y;
}

// y[k] = sum c[j] cos(pi j (k + 1/2) / N) = sum c[j] cos(2 pi j (2k + 1) / 4N)
std::vector<double> InverseDct(const std::vector<double>& c) {
  const size_t n = c.size();
  const std::vector<double> cosine = CosineTable(4 * n);
  std::vector<double> y(n);
  for (size_t k = 0; k < n; ++k) {
    double sum = 0;
    for (size_t j = 0; j < n; ++j) sum += c[j] * cosine[j * (2 * k + 1) % (4 * n)];
    y[k] = sum;
  }
  return y;
}

int16_t ToSample(double value) {
  return static_cast<int16_t>(std::clamp(std::nearbyint(value), -32768.0, 32767.0));
}

}  // namespace

std::vector<int16_t> ReferenceAudioFrame(const AudioLayout& layout,
                                         const std::vector<std::vector<double>>& coefficients) {
  const size_t transforms = coefficients.size();
  std::vector<int16_t> samples(layout.frame_values());
  for (size_t t = 0; t < transforms; ++t) {
    const std::vector<double> y = layout.variant == AudioVariant::kDct
                                      ? InverseDct(coefficients[t])
                                      : InverseRdft(coefficients[t]);
    for (size_t k = 0; k < y.size(); ++k) {
      samples[k * transforms + t] = ToSample(y[k] * double(layout.output_scale));
    }
  }
  return samples;
}

}  // namespace vx
