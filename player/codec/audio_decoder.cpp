#include "player/codec/audio_decoder.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "player/codec/audio_coefficients.h"
#include "player/codec/audio_frame_bits.h"
#include "player/codec/audio_single_precision.h"

namespace vx {

namespace {

int16_t ToSample(float value, float scale) {
  // Clamping first keeps lrint in range; it rounds to nearest, ties to even.
  const float scaled = std::clamp(value * scale, -32768.0f, 32767.0f);
  return static_cast<int16_t>(std::lrint(scaled));
}

}  // namespace

std::unique_ptr<AudioDecoder> AudioDecoder::Create(uint32_t sample_rate, uint32_t channels,
                                                   AudioVariant variant) {
  if (channels != 1 && channels != 2) return nullptr;
  const AudioLayout layout = ComputeAudioLayout(sample_rate, channels, variant);
  return std::unique_ptr<AudioDecoder>(new (std::nothrow) AudioDecoder(layout));
}

AudioDecoder::AudioDecoder(const AudioLayout& layout) : layout_(layout) {
  while ((1u << overlap_shift_) < layout.overlap_values()) ++overlap_shift_;
  transform_.Init(layout.transform_length, layout.variant);
}

AudioFrameOutput AudioDecoder::DecodeFrame(const uint8_t* data, size_t end, size_t position) {
  const uint32_t length = layout_.transform_length;
  std::fill_n(coefficients_, length * layout_.transforms, 0.0f);
  AudioFrameBits bits(data, end, position);
  uint32_t unused_prefix;  // DCT frames start with 2 bits that carry nothing
  if (layout_.variant != AudioVariant::kDct || bits.Read(2, unused_prefix)) {
    // A transform cut short leaves the rest of the frame silent.
    for (uint32_t t = 0; t < layout_.transforms; ++t) {
      if (!ReadAudioCoefficients(bits, layout_, coefficients_ + t * length)) break;
    }
  }
  TransformToSamples();
  CrossFadeAndHoldBack();
  const size_t valid_bytes = 2 * size_t{layout_.delivered_values()};
  return {output_, valid_bytes, bits.position()};
}

void AudioDecoder::TransformToSamples() {
  // The same samples from the x87 unit as from SSE. Reading the coefficients stays outside:
  // its quantiser table is built on first use, in double.
  const SinglePrecisionRounding single_precision;
  const uint32_t length = layout_.transform_length;
  for (uint32_t t = 0; t < layout_.transforms; ++t) transform_.Inverse(coefficients_ + t * length);
  ConvertToSamples();
}

void AudioDecoder::ConvertToSamples() {
  const float scale = layout_.output_scale;
  const uint32_t length = layout_.transform_length;
  if (layout_.transforms == 1) {
    for (uint32_t i = 0; i < length; ++i) output_[i] = ToSample(coefficients_[i], scale);
    return;
  }
  // DCT stereo: one transform per channel, interleaved left, right.
  const float* left = coefficients_;
  const float* right = coefficients_ + length;
  for (uint32_t i = 0; i < length; ++i) {
    output_[2 * i] = ToSample(left[i], scale);
    output_[2 * i + 1] = ToSample(right[i], scale);
  }
}

void AudioDecoder::CrossFadeAndHoldBack() {
  const uint32_t overlap = layout_.overlap_values();
  if (!first_frame_) {
    for (uint32_t i = 0; i < overlap; ++i) {
      const int32_t mixed =
          int32_t{overlap_[i]} * int32_t(overlap - i) + int32_t{output_[i]} * int32_t(i);
      output_[i] = static_cast<int16_t>(mixed >> overlap_shift_);
    }
  }
  first_frame_ = false;
  std::copy_n(output_ + layout_.delivered_values(), overlap, overlap_);
}

}  // namespace vx
