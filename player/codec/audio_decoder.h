// Audio frame decoder: one per played track. Each frame is two plain coefficients, a
// quantiser per band and runs of fixed-width integers, inverse transformed to 16-bit
// samples whose first sixteenth is cross-faded with the previous frame's held-back tail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "player/codec/audio_layout.h"
#include "player/codec/audio_transform.h"

namespace vx {

struct AudioFrameOutput {
  const int16_t* samples;  // interleaved when stereo; valid until the next call
  size_t valid_bytes;      // frame bytes less the held-back tail
  size_t next_position;    // where the next frame starts: past every word this one loaded
};

class AudioDecoder {
 public:
  // One allocation holding every table and work buffer; null when channels is not 1 or
  // 2, or when memory runs out.
  static std::unique_ptr<AudioDecoder> Create(uint32_t sample_rate, uint32_t channels,
                                              AudioVariant variant);

  // Decodes the frame at data[position] (4-byte aligned, before end). Allocates nothing.
  AudioFrameOutput DecodeFrame(const uint8_t* data, size_t end, size_t position);

  const AudioLayout& layout() const { return layout_; }

 private:
  explicit AudioDecoder(const AudioLayout& layout);

  void TransformToSamples();
  void ConvertToSamples();
  void CrossFadeAndHoldBack();

  AudioLayout layout_;
  bool first_frame_ = true;
  unsigned overlap_shift_ = 0;  // log2 of the overlap in values
  AudioTransform transform_;
  alignas(32) float coefficients_[kAudioMaxFrameValues];
  int16_t output_[kAudioMaxFrameValues];
  int16_t overlap_[kAudioMaxFrameValues / 16];
};

}  // namespace vx
