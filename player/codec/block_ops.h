// Writers of 8x8 blocks into a plane (or into a work block with pitch 8).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vx {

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
