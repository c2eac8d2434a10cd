// The block types of a plane's stream and the writers of their 8x8 samples into a plane
// (or into a work block with pitch 8), shared by the decoder and the encoder's writer so
// that the picture the writer keeps is the one a decoder rebuilds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vx {

// 10-15 draw nothing.
enum BlockType : uint8_t {
  kSkip = 0,
  kScaled = 1,
  kMotion = 2,
  kRun = 3,
  kResidue = 4,
  kIntra = 5,
  kFill = 6,
  kInter = 7,
  kPattern = 8,
  kRaw = 9,
};

inline void FillBlock(uint8_t* out, ptrdiff_t pitch, uint8_t value) {
  for (int row = 0; row < 8; ++row) std::memset(out + row * pitch, value, 8);
}

// Copies an 8x8 block; the source is read whole before anything is written, so the
// two may overlap (one-picture decoding).
inline void CopyBlock(uint8_t* out, ptrdiff_t out_pitch, const uint8_t* in, ptrdiff_t in_pitch) {
  if (out == in && out_pitch == in_pitch) return;
  uint8_t block[64];
  for (int row = 0; row < 8; ++row) std::memcpy(block + 8 * row, in + row * in_pitch, 8);
  for (int row = 0; row < 8; ++row) std::memcpy(out + row * out_pitch, block + 8 * row, 8);
}

// Bit k of row r picks `colour1` for column k, else `colour0`.
inline void PatternBlock(uint8_t* out, ptrdiff_t pitch, uint8_t colour0, uint8_t colour1,
                         const uint8_t rows[8]) {
  for (int row = 0; row < 8; ++row) {
    for (int column = 0; column < 8; ++column) {
      out[row * pitch + column] = (rows[row] >> column) & 1 ? colour1 : colour0;
    }
  }
}

// Each sample of an 8x8 block becomes a 2x2 square of the 16x16 area at `out`.
inline void EnlargeBlock(uint8_t* out, ptrdiff_t pitch, const uint8_t block[64]) {
  for (int row = 0; row < 8; ++row) {
    uint8_t* line = out + 2 * row * pitch;
    for (int column = 0; column < 8; ++column) {
      line[2 * column] = line[2 * column + 1] = block[8 * row + column];
    }
    std::memcpy(line + pitch, line, 16);
  }
}

}  // namespace vx
