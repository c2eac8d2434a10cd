/*
 * Turns interleaved 16-bit PCM into audio frames and frames into packets. For each transform,
 * AudioFrameEncoder takes one stride of values scaled by the inverse of the layout's output scale
 * and runs the forward transform. It then writes coefficients 0 and 1 as 29-bit floats, one 8-bit
 * code per band, and coefficients 2..N-1 quantised as runs, and pads the frame to a word.
 * AudioTrackEncoder feeds it overlapping frames of the track and patches a 32-bit count word in
 * front of each packet once the packet's frames are written.
 */
#include "player/encoder/audio_encoder.h"

#include <algorithm>
#include <cmath>

#include "player/encoder/audio_band_quantiser.h"
#include "player/encoder/audio_run_layout.h"

namespace vx {

// Packs the sign into bit 28, a 23-bit mantissa into bits 5..27 and the exponent into bits 0..4,
// the value being mantissa x 2^(exponent - 23). For 3.0, exponents 0 and 1 give mantissas 25165824
// and 12582912, both past the limit, so exponent 2 with mantissa 6291456 is taken.
uint32_t EncodeAudioFloat29(double value) {
  constexpr uint32_t kMantissaLimit = 1u << 23;
  const uint32_t sign = value < 0 ? 1u << 28 : 0;
  const double magnitude = std::fabs(value);
  // The smallest exponent whose mantissa still fits keeps the most precision.
  for (uint32_t exponent = 0; exponent < 32; ++exponent) {
    const double mantissa = std::round(std::ldexp(magnitude, 23 - int(exponent)));
    if (mantissa < kMantissaLimit) {
      return sign | uint32_t(mantissa) << 5 | exponent;
    }
  }
  // Reached only when the magnitude rounds to 2^31 or more; the largest mantissa and exponent
  // stand in for it.
  return sign | (kMantissaLimit - 1) << 5 | 31;
}

AudioFrameEncoder::AudioFrameEncoder(uint32_t sample_rate, uint32_t channels, AudioVariant variant,
                                     const AudioEncoderOptions& options)
    : layout_(ComputeAudioLayout(sample_rate, channels, variant)),
      options_(options),
      forward_(layout_.transform_length, variant),
      wanted_(layout_.transform_length),
      coefficients_(layout_.transform_length),
      quantised_(layout_.transform_length) {}

void AudioFrameEncoder::EncodeFrame(const int16_t* values, BitWriter& writer) {
  const uint32_t length = layout_.transform_length;
  const uint32_t stride = layout_.transforms;  // DCT stereo: one channel per transform
  const float inverse_scale = 1.0f / layout_.output_scale;
  if (layout_.variant == AudioVariant::kDct) writer.Write(0, 2);
  for (uint32_t t = 0; t < layout_.transforms; ++t) {
    for (uint32_t k = 0; k < length; ++k) wanted_[k] = values[k * stride + t] * inverse_scale;
    EncodeTransform(wanted_.data(), writer);
  }
  writer.AlignToWord();
}

void AudioFrameEncoder::EncodeTransform(const float* wanted, BitWriter& writer) {
  forward_.Forward(wanted, coefficients_.data());
  writer.Write(EncodeAudioFloat29(coefficients_[0]), 29);
  writer.Write(EncodeAudioFloat29(coefficients_[1]), 29);
  uint8_t codes[kAudioMaxBands];
  ChooseAudioBandCodes(coefficients_.data(), layout_, options_.snr_db, codes);
  for (uint32_t band = 0; band < layout_.band_count; ++band) writer.Write(codes[band], 8);
  // Zeroed for every transform, so entries the quantiser does not set read as zero rather than as
  // the last transform's values.
  std::fill(quantised_.begin(), quantised_.end(), 0);
  QuantiseAudioCoefficients(coefficients_.data(), layout_, codes, quantised_.data());
  WriteAudioRuns(CheapestAudioRuns(quantised_.data(), layout_.transform_length), quantised_.data(),
                 writer);
}

AudioTrackEncoder::AudioTrackEncoder(std::span<const int16_t> track, uint32_t sample_rate,
                                     uint32_t channels, AudioVariant variant,
                                     const AudioEncoderOptions& options)
    : track_(track),
      frames_(sample_rate, channels, variant, options),
      frame_input_(frames_.layout().frame_values()) {}

std::vector<uint8_t> AudioTrackEncoder::NextPacket(size_t values) {
  // A request past the track is capped at its length; nothing is sent when the count words already
  // cover that many values.
  const size_t target = std::min(values, track_.size());
  if (counted_values_ >= target) return {};
  BitWriter writer;
  writer.Write(0, 32);  // count word, filled in below
  const size_t hop = layout().delivered_values();
  // Each frame starts hop values after the one before: with a hop of 1024 and a target of 1500,
  // frames start at 0 and 1024 and encoded_values_ ends at 2048.
  while (encoded_values_ < target) {
    const size_t start = encoded_values_;
    const size_t available = std::min(frame_input_.size(), track_.size() - start);
    std::copy_n(track_.begin() + start, available, frame_input_.begin());
    std::fill(frame_input_.begin() + available, frame_input_.end(), int16_t{0});
    frames_.EncodeFrame(frame_input_.data(), writer);
    encoded_values_ += hop;
  }
  // The last frame may reach past the track, so only values inside it are counted; the count word
  // holds twice the newly delivered values.
  const size_t delivered = std::min(encoded_values_, track_.size());
  const uint32_t count = static_cast<uint32_t>(2 * (delivered - counted_values_));
  counted_values_ = delivered;
  largest_count_ = std::max(largest_count_, count);
  std::vector<uint8_t> packet = writer.Bytes();
  // Little-endian, the order BitWriter stores its words in, so these bytes read back as the 32-bit
  // field written first.
  for (int i = 0; i < 4; ++i) packet[i] = static_cast<uint8_t>(count >> (8 * i));
  return packet;
}

}  // namespace vx
