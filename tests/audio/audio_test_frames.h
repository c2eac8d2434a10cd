// Builds audio frames for the tests from explicit fields, and the coefficients the
// decoder should see for them.
#pragma once

#include <cstdint>
#include <vector>

#include "player/codec/audio_layout.h"
#include "player/encoder/bit_writer.h"

namespace vx {

struct TestTransform {
  double first = 0;                 // coefficient 0 (29-bit float)
  double second = 0;                // coefficient 1
  std::vector<uint8_t> band_codes;  // one per band
  std::vector<int32_t> values;      // quantised coefficients 2..N-1 (N entries)
};

// A transform of the layout with every band at `code` and no values.
TestTransform SilentTransform(const AudioLayout& layout, uint8_t code = 0);

// Writes the fields with the cheapest run layout (no frame prefix, no alignment).
void WriteTestTransform(const AudioLayout& layout, const TestTransform& transform,
                        BitWriter& writer);

// A whole frame: the DCT prefix, the transforms, padding to a word.
std::vector<uint8_t> TestFrame(const AudioLayout& layout,
                               const std::vector<TestTransform>& transforms);

// The coefficients the decoder reads from the transform, in double.
std::vector<double> TestCoefficients(const AudioLayout& layout, const TestTransform& transform);

}  // namespace vx
