// Forward transforms of the audio encoder: the exact inverses of the decoder's
// unnormalised inverse RDFT and inverse DCT, so that decoding the coefficients gives the
// values back.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "player/codec/audio_fft.h"
#include "player/codec/audio_layout.h"

namespace vx {

class AudioForwardTransform {
 public:
  AudioForwardTransform(size_t length, AudioVariant variant);

  // values[0..N-1] are the wanted inverse-transform outputs; fills coefficients[0..N-1].
  void Forward(const float* values, float* coefficients);

 private:
  struct Complex {
    double re;
    double im;
  };

  // spectrum_[j] = sum(n = 0..N-1) samples[n] e^(-2 pi i jn / N) for j = 0..N/2.
  void RealDft(const float* samples);
  void ForwardRdft(const float* values, float* coefficients);
  void ForwardDct(const float* values, float* coefficients);

  size_t length_;
  AudioVariant variant_;
  std::unique_ptr<AudioFft> fft_;
  std::vector<Complex> spectrum_;
  std::vector<float> reordered_;
};

}  // namespace vx
