// Writes DCT coefficients and residues with the bit-plane list scheme: a work list
// of coefficient groups walked once per magnitude bit, a 1 bit marking a group (or a
// deferred position) that holds a value from this bit on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "player/encoder/bit_writer.h"

namespace vx {

// AC coefficients in raster order (position 0, the DC value, is not written).
// Magnitudes up to 32767.
void WriteDctCoefficients(BitWriter& out, const int16_t coefficients[64]);
// The bits WriteDctCoefficients would write.
size_t DctCoefficientBits(const int16_t coefficients[64]);

// The number of changes a residue takes: one per non-zero value plus one per 1 bit
// below its top bit.
unsigned ResidueChanges(const int8_t residue[64]);

// A residue in raster order, magnitudes up to 127. The budget must be at least
// ResidueChanges - 1; with exactly that the stream stops after the last change.
void WriteResidue(BitWriter& out, unsigned budget, const int8_t residue[64]);
// The bits WriteResidue would write.
size_t ResidueBits(unsigned budget, const int8_t residue[64]);

}  // namespace vx
