// Blocks per second of every video kernel at every CPU level the processor has, on the
// blocks of video_kernel_cases.h.
#include <benchmark/benchmark.h>

#include "bench/video/kernel_bench.h"
#include "bench/video/video_kernel_cases.h"

namespace vx {
namespace {

using video_kernel_cases::Inputs;
using video_kernel_cases::kBlocks;
using video_kernel_cases::kKernels;

const bool kRegistered = [] {
  bench::RegisterKernels<VideoKernels, Inputs>("Kernel", VideoKernelsAt, kBlocks, kKernels);
  return true;
}();

}  // namespace
}  // namespace vx
