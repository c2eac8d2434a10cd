/*
 * Writes TestTransform fields in the bit layout the audio decoder reads, and computes the
 * coefficients the decoder should rebuild from them. A transform is two 29-bit floats, one 8-bit
 * code per band, then its values in the run layout that CheapestAudioRuns picks. TestFrame puts a
 * 2-bit zero prefix before DCT transforms and pads the frame to a whole word. TestCoefficients
 * passes the floats through EncodeAudioFloat29 so they carry the same rounding as the written
 * bits.
 */
#include "tests/audio/audio_test_frames.h"

#include "player/codec/audio_coefficients.h"
#include "player/encoder/audio_encoder.h"
#include "player/encoder/audio_run_layout.h"

namespace vx {

TestTransform SilentTransform(const AudioLayout& layout, uint8_t code) {
  TestTransform transform;
  transform.band_codes.assign(layout.band_count, code);
  // Sized to transform_length so that any band's coefficient range can be indexed.
  transform.values.assign(layout.transform_length, 0);
  return transform;
}

void WriteTestTransform(const AudioLayout& layout, const TestTransform& transform,
                        BitWriter& writer) {
  writer.Write(EncodeAudioFloat29(transform.first), 29);
  writer.Write(EncodeAudioFloat29(transform.second), 29);
  for (uint8_t code : transform.band_codes) writer.Write(code, 8);
  WriteAudioRuns(CheapestAudioRuns(transform.values.data(), layout.transform_length),
                 transform.values.data(), writer);
}

std::vector<uint8_t> TestFrame(const AudioLayout& layout,
                               const std::vector<TestTransform>& transforms) {
  BitWriter writer;
  // DCT frames open with two zero bits; RDFT frames have no prefix.
  if (layout.variant == AudioVariant::kDct) writer.Write(0, 2);
  for (const TestTransform& transform : transforms) WriteTestTransform(layout, transform, writer);
  writer.AlignToWord();
  return writer.Bytes();
}

std::vector<double> TestCoefficients(const AudioLayout& layout, const TestTransform& transform) {
  std::vector<double> coefficients(layout.transform_length, 0.0);
  // Round-tripping through the 29-bit encoding gives the value the decoder reads back, not the
  // double that was asked for.
  coefficients[0] = AudioFloat29(EncodeAudioFloat29(transform.first));
  coefficients[1] = AudioFloat29(EncodeAudioFloat29(transform.second));
  for (uint32_t band = 0; band < layout.band_count; ++band) {
    const float quantiser = AudioQuantiser(transform.band_codes[band]);
    // Band b covers coefficients 2 × start(b) up to 2 × start(b + 1) − 1; band 0 starts at pair 1,
    // so coefficients 0 and 1 keep the floats above.
    for (uint32_t j = 2 * layout.band_starts[band]; j < 2 * layout.band_starts[band + 1]; ++j) {
      // The product is formed in float and only then widened, so it has single-precision rounding.
      coefficients[j] = static_cast<float>(transform.values[j]) * quantiser;
    }
  }
  return coefficients;
}

}  // namespace vx
