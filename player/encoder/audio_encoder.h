// Audio encoder: turns 16-bit PCM into the frames the audio decoder reads, and frames
// into the packets of a movie's audio track.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "player/codec/audio_layout.h"
#include "player/encoder/audio_forward_transform.h"
#include "player/encoder/bit_writer.h"

namespace vx {

struct AudioEncoderOptions {
  // Wanted signal-to-noise ratio of every band, in dB; higher costs more bits.
  double snr_db = 40;
};

// The 29-bit float nearest to value (magnitudes past the largest one are clamped).
uint32_t EncodeAudioFloat29(double value);

class AudioFrameEncoder {
 public:
  AudioFrameEncoder(uint32_t sample_rate, uint32_t channels, AudioVariant variant,
                    const AudioEncoderOptions& options);

  const AudioLayout& layout() const { return layout_; }

  // Encodes layout().frame_values() interleaved values as one frame, ending on a word.
  void EncodeFrame(const int16_t* values, BitWriter& writer);

 private:
  void EncodeTransform(const float* wanted, BitWriter& writer);

  AudioLayout layout_;
  AudioEncoderOptions options_;
  AudioForwardTransform forward_;
  std::vector<float> wanted_;
  std::vector<float> coefficients_;
  std::vector<int32_t> quantised_;
};

// Cuts a whole track into packets. Frame k covers values from k x (frame values -
// overlap) on, so the overlap the decoder cross-fades is the same stretch of sound
// coded twice; past the end of the track the input is silence.
class AudioTrackEncoder {
 public:
  AudioTrackEncoder(std::span<const int16_t> track, uint32_t sample_rate, uint32_t channels,
                    AudioVariant variant, const AudioEncoderOptions& options = {});

  const AudioLayout& layout() const { return frames_.layout(); }

  // A packet (count word, then whole frames) that brings the decoded values up to at least
  // `values` (at most the track's length); empty when no frame is needed for that.
  std::vector<uint8_t> NextPacket(size_t values);

  // The largest count word written so far: what the track's decode buffer must hold.
  uint32_t largest_count() const { return largest_count_; }

 private:
  std::span<const int16_t> track_;
  AudioFrameEncoder frames_;
  std::vector<int16_t> frame_input_;
  size_t encoded_values_ = 0;  // values delivered by the frames encoded so far
  size_t counted_values_ = 0;  // values promised by the count words so far
  uint32_t largest_count_ = 0;
};

}  // namespace vx
