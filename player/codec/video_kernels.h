// The video decoder's per-block kernels, one table per instruction-set level. Every
// level's kernels give the plain ones' results bit for bit.
#pragma once

#include <cstddef>
#include <cstdint>

#include "player/codec/cpu_features.h"

namespace vx {

struct VideoKernels {
  // Dequantisation and inverse DCT, as InverseDct in idct.h.
  void (*inverse_dct)(const int16_t coefficients[64], const int32_t factors[64],
                      int32_t samples[64]);
  // Stores the low byte of each sample: an intra block.
  void (*put_samples)(uint8_t* out, ptrdiff_t pitch, const int32_t samples[64]);
  // Adds the low byte of each sample, wrapping: an inter block on its displaced source.
  void (*add_samples)(uint8_t block[64], const int32_t samples[64]);
  // Adds the residue bytes, wrapping.
  void (*add_residue)(uint8_t block[64], const uint8_t residue[64]);
  void (*fill_block)(uint8_t* out, ptrdiff_t pitch, uint8_t value);
  // Reads the whole source before writing, so the two may overlap.
  void (*copy_block)(uint8_t* out, ptrdiff_t out_pitch, const uint8_t* in, ptrdiff_t in_pitch);
  // Each sample becomes a 2x2 square of the 16x16 area at `out`.
  void (*enlarge_block)(uint8_t* out, ptrdiff_t pitch, const uint8_t block[64]);
};

// The table of a level the processor has (see DetectedCpuLevel).
const VideoKernels& VideoKernelsAt(CpuLevel level);

// The table of CurrentCpuLevel(): what the decoder uses, taken once per plane.
const VideoKernels& CurrentVideoKernels();

}  // namespace vx
