// The shape of an audio track's frames: everything the decoder and the encoder
// derive from the sample rate, the channel count and the bitstream variant.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vx {

// RDFT: all channels of a frame in one real transform. DCT: one transform per channel.
enum class AudioVariant : uint8_t { kRdft, kDct };

inline constexpr uint32_t kAudioMaxBands = 25;
inline constexpr uint32_t kAudioMaxTransformLength = 4096;
inline constexpr uint32_t kAudioMaxFrameValues = 4096;  // channels x frame length
inline constexpr uint32_t kAudioQuantiserCodes = 96;    // larger codes use the last one

// Variant selected by a track's format word: DCT when bit 28 is set and bit 31 clear.
AudioVariant AudioVariantOfFormat(uint32_t format_word);

struct AudioLayout {
  uint32_t channels = 1;
  AudioVariant variant = AudioVariant::kRdft;
  uint32_t frame_length = 0;      // sample frames per channel
  uint32_t transform_length = 0;  // coefficients per transform
  uint32_t transforms = 1;        // transforms per frame
  uint32_t band_count = 0;
  // In coefficient pairs: band b covers coefficients 2 x start[b] up to 2 x start[b + 1];
  // start[band_count] is transform_length / 2.
  uint32_t band_starts[kAudioMaxBands + 1] = {};
  float output_scale = 0;

  // Interleaved 16-bit values one frame yields before its tail is held back.
  uint32_t frame_values() const { return channels * frame_length; }
  // The tail cross-faded into the next frame (a power of two, 32 to 256).
  uint32_t overlap_values() const { return frame_values() / 16; }
  // Values each frame delivers.
  uint32_t delivered_values() const { return frame_values() - overlap_values(); }
};

// channels must be 1 or 2.
AudioLayout ComputeAudioLayout(uint32_t sample_rate, uint32_t channels, AudioVariant variant);

// Band quantiser for an 8-bit code (codes past the table use its last entry).
float AudioQuantiser(uint32_t code);

// Run lengths in units of 8 coefficients, by 4-bit run code.
inline constexpr uint8_t kAudioRunLengths[16] = {2,  3,  4,  5,  6,  8,  9,  10,
                                                 11, 12, 13, 14, 15, 16, 32, 64};

}  // namespace vx
