// The video decoder's per-block kernels, one table per instruction-set level. Every
// level's kernels give the plain ones' results bit for bit.
#pragma once

#include <cstddef>
#include <cstdint>

#include "player/codec/cpu_features.h"

namespace vx {

// The kernels' signatures; every level's functions are declared with them.
// Dequantisation and inverse DCT, as InverseDct in idct.h.
using InverseDctKernel = void(const int16_t coefficients[64], const int32_t factors[64],
                              int32_t samples[64]);
// Stores the low byte of each sample: an intra block.
using PutSamplesKernel = void(uint8_t* out, ptrdiff_t pitch, const int32_t samples[64]);
// Adds the low byte of each sample, wrapping: an inter block on its displaced source.
using AddSamplesKernel = void(uint8_t block[64], const int32_t samples[64]);
// Adds the residue bytes, wrapping.
using AddResidueKernel = void(uint8_t block[64], const uint8_t residue[64]);
using FillBlockKernel = void(uint8_t* out, ptrdiff_t pitch, uint8_t value);
// Reads the whole source before writing, so the two may overlap.
using CopyBlockKernel = void(uint8_t* out, ptrdiff_t out_pitch, const uint8_t* in,
                             ptrdiff_t in_pitch);
// Each sample becomes a 2x2 square of the 16x16 area at `out`.
using EnlargeBlockKernel = void(uint8_t* out, ptrdiff_t pitch, const uint8_t block[64]);

struct VideoKernels {
  InverseDctKernel* inverse_dct;
  PutSamplesKernel* put_samples;
  AddSamplesKernel* add_samples;
  AddResidueKernel* add_residue;
  FillBlockKernel* fill_block;
  CopyBlockKernel* copy_block;
  EnlargeBlockKernel* enlarge_block;
};

// The table of a level the processor has (see DetectedCpuLevel).
const VideoKernels& VideoKernelsAt(CpuLevel level);

// The table of CurrentCpuLevel(): what the decoder uses, taken once per plane.
const VideoKernels& CurrentVideoKernels();

}  // namespace vx
