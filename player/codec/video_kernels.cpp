// The kernel tables, one per level. Built here, without any instruction-set options, so
// that merely filling a table never runs instructions the processor may lack.
#include "player/codec/video_kernels.h"

#include "player/codec/block_ops.h"
#include "player/codec/idct.h"
#include "player/codec/video_kernel_list.h"

namespace vx {
namespace {

// Constant-initialised, so no thread ever sees a table half filled. Every level so far has
// its own code for every kernel; a level without one would name the level below's.
constexpr VideoKernels kTables[] = {
    {InverseDct, PutSamplesPlain, AddSamplesPlain, AddResiduePlain, FillBlock, CopyBlock,
     EnlargeBlock},
    {VX_VIDEO_KERNEL_NAMES(Mmx)},
    {VX_VIDEO_KERNEL_NAMES(Sse2)},
};

}  // namespace

const VideoKernels& VideoKernelsAt(CpuLevel level) {
  return kTables[static_cast<int>(level)];
}

const VideoKernels& CurrentVideoKernels() {
  return VideoKernelsAt(CurrentCpuLevel());
}

}  // namespace vx
