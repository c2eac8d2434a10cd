// Every level's video kernels, for the table builder; private to the decoder.
#pragma once

#include "player/codec/video_kernels.h"

// The kernels of one instruction-set level, named by their kind and the level.
#define VX_VIDEO_KERNEL_NAMES(level)                                                            \
  InverseDct##level, PutSamples##level, AddSamples##level, AddResidue##level, FillBlock##level, \
      CopyBlock##level, EnlargeBlock##level

namespace vx {

// The plain level's other kernels are those of idct.h and block_ops.h.
PutSamplesKernel PutSamplesPlain;
AddSamplesKernel AddSamplesPlain;
AddResidueKernel AddResiduePlain;

#define VX_DECLARE_VIDEO_KERNELS(level) \
  InverseDctKernel InverseDct##level;   \
  PutSamplesKernel PutSamples##level;   \
  AddSamplesKernel AddSamples##level;   \
  AddResidueKernel AddResidue##level;   \
  FillBlockKernel FillBlock##level;     \
  CopyBlockKernel CopyBlock##level;     \
  EnlargeBlockKernel EnlargeBlock##level;
VX_DECLARE_VIDEO_KERNELS(Mmx)
VX_DECLARE_VIDEO_KERNELS(Sse2)
#undef VX_DECLARE_VIDEO_KERNELS

}  // namespace vx
