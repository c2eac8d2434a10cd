// The kernel tables: each level starts from the level below and replaces what it has
// code for. Built here, without any instruction-set options, so that merely filling a
// table never runs instructions the processor may lack.
#include "player/codec/video_kernels.h"

#include "player/codec/block_ops.h"
#include "player/codec/idct.h"
#include "player/codec/video_kernel_list.h"

namespace vx {
namespace {

constexpr VideoKernels kPlainKernels = {
    InverseDct, PutSamplesPlain, AddSamplesPlain, AddResiduePlain,
    FillBlock,  CopyBlock,       EnlargeBlock,
};

constexpr VideoKernels MmxKernels(VideoKernels kernels) {
  kernels.inverse_dct = InverseDctMmx;
  kernels.put_samples = PutSamplesMmx;
  kernels.add_samples = AddSamplesMmx;
  kernels.add_residue = AddResidueMmx;
  kernels.fill_block = FillBlockMmx;
  kernels.copy_block = CopyBlockMmx;
  kernels.enlarge_block = EnlargeBlockMmx;
  return kernels;
}

constexpr VideoKernels Sse2Kernels(VideoKernels kernels) {
  kernels.inverse_dct = InverseDctSse2;
  kernels.put_samples = PutSamplesSse2;
  kernels.add_samples = AddSamplesSse2;
  kernels.add_residue = AddResidueSse2;
  kernels.fill_block = FillBlockSse2;
  kernels.copy_block = CopyBlockSse2;
  kernels.enlarge_block = EnlargeBlockSse2;
  return kernels;
}

// Constant-initialised, so no thread ever sees a table half filled.
constexpr VideoKernels kTables[] = {
    kPlainKernels,
    MmxKernels(kPlainKernels),
    Sse2Kernels(MmxKernels(kPlainKernels)),
};

}  // namespace

const VideoKernels& VideoKernelsAt(CpuLevel level) {
  return kTables[static_cast<int>(level)];
}

const VideoKernels& CurrentVideoKernels() {
  return VideoKernelsAt(CurrentCpuLevel());
}

}  // namespace vx
