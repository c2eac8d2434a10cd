// The decoder's inverse transforms, in single precision, unnormalised:
//   RDFT: y[k] = (c[0] + c[1] cos(pi k)) / 2
//                + sum(j = 1..N/2-1) c[2j] cos(2 pi jk / N) + c[2j+1] sin(2 pi jk / N)
//   DCT:  y[k] = sum(j = 0..N-1) c[j] cos(pi j (k + 1/2) / N)
// Both run as one N/2-point complex FFT between real-signal (and cosine) rotations.
#pragma once

#include <cstddef>

#include "player/codec/audio_fft.h"
#include "player/codec/audio_layout.h"

namespace vx {

class AudioTransform {
 public:
  // length: a power of two from 4 to kAudioMaxTransformLength (at most half that for DCT).
  void Init(size_t length, AudioVariant variant);
  size_t length() const { return length_; }

  // Replaces the N coefficients in place by the N output values.
  void Inverse(float* values);

 private:
  struct Rotation {
    float cos;
    float sin;
  };

  void InverseRdft(float* values);
  void InverseDct(float* values);
  // Fills the FFT input from a Hermitian spectrum given as 2 Z[j] for j = 0..N/2 and runs
  // the FFT: afterwards y[2m] and y[2m+1] are the real and imaginary parts of its output m.
  template <class Spectrum>
  void HermitianToReal(Spectrum doubled_spectrum);

  size_t length_ = 0;
  AudioVariant variant_ = AudioVariant::kRdft;
  AudioFft fft_;
  Rotation real_rotation_[kAudioMaxTransformLength / 2];        // e^(2 pi i j / N)
  Rotation cosine_rotation_[kAudioMaxTransformLength / 4 + 1];  // e^(pi i j / 2N), DCT only
};

}  // namespace vx
