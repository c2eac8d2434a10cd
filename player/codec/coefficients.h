// DCT coefficients and residues, read inline from a plane's bit stream by one
// bit-plane scheme: a list of coefficient groups (CoefficientList) is walked once per
// magnitude bit, splitting groups of four as they turn out to hold values.
#pragma once

#include <cstdint>

#include "player/codec/bit_reader.h"

namespace vx {

// Work list of (scan position << 2 | mode) entries, 0 = empty. Entries are appended
// at the back and prepended at the front; 64 slots on each side of the start suffice.
struct CoefficientList {
  static constexpr int kStart = 64;
  uint8_t entries[2 * kStart];
  int front = kStart;
  int back = kStart;

  // The three groups of 20 positions from 4 on; the caller appends what covers 0-3.
  void StartWithRoots() {
    front = back = kStart;
    Append(4, 0);
    Append(24, 0);
    Append(44, 0);
  }
  void Append(unsigned position, unsigned mode) { entries[back++] = uint8_t(position << 2 | mode); }
  void Prepend(unsigned position) { entries[--front] = uint8_t(position << 2 | 3); }
};

// Reads the AC coefficients of a block into `coefficients` (raster order, zeroed
// first except position 0, which the caller sets from the DC bundle).
void ReadDctCoefficients(BitReader& reader, int16_t coefficients[64]);

// Reads a residue with change budget `budget` into `residue` (raster order, zeroed
// first). Values are 8-bit and wrap.
void ReadResidue(BitReader& reader, unsigned budget, uint8_t residue[64]);

}  // namespace vx
