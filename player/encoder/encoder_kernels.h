// The video encoder's SIMD-able inner loops, one table per instruction-set level, chosen
// like the decoder's by CurrentCpuLevel(). Every level's kernels give the plain ones'
// results bit for bit, so a movie does not depend on the processor that encoded it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "player/codec/cpu_features.h"

namespace vx {

// out[8 u + n] = scale x sum over m of in[8 m + n] x weights[u][m]: each product
// rounded to float, the sums taken in order of m, then the product with `scale`.
using ProjectKernel = void(const float in[64], const float weights[8][8], float scale,
                           float out[64]);
// Sum of absolute differences between a block (rows of 8) and 8x8 samples at `at`.
using BlockSadKernel = unsigned(const uint8_t source[64], const uint8_t* at, ptrdiff_t pitch);

struct EncoderKernels {
  ProjectKernel* project;
  BlockSadKernel* block_sad;
};

// The table of a level the processor has (see DetectedCpuLevel).
const EncoderKernels& EncoderKernelsAt(CpuLevel level);

// The table of CurrentCpuLevel().
const EncoderKernels& CurrentEncoderKernels();

// Every level's kernels, for the table and the tests.
ProjectKernel ProjectPlain, ProjectSse2;
BlockSadKernel BlockSadPlain, BlockSadSse2;

}  // namespace vx
