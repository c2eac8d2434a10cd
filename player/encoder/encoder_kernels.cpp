// The encoder's kernel tables, built without any instruction-set options, so that
// filling a table never runs instructions the processor may lack.
#include "player/encoder/encoder_kernels.h"

namespace vx {
namespace {

// Constant-initialised, so no thread sees a table half filled. MMX brings nothing to
// floats or to these sums, so its level takes the plain kernels.
constexpr EncoderKernels kTables[] = {
    {ProjectPlain, BlockSadPlain},
    {ProjectPlain, BlockSadPlain},
    {ProjectSse2, BlockSadSse2},
};
static_assert(std::size(kTables) == std::size(kCpuLevels));

}  // namespace

const EncoderKernels& EncoderKernelsAt(CpuLevel level) {
  return kTables[static_cast<int>(level)];
}

const EncoderKernels& CurrentEncoderKernels() {
  return EncoderKernelsAt(CurrentCpuLevel());
}

}  // namespace vx
