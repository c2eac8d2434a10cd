// The video decoder's kernels on a real 32-bit processor, printed as figures (run under
// Wine or on Windows): nanoseconds per block of every kernel at every level the processor
// has, the blocks of video_kernel_cases.h, and each level against plain.
#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "bench/video/video_kernel_cases.h"
#include "player/codec/cpu_features.h"

namespace vx::video_kernel_cases {
namespace {

constexpr int kRounds = 5;
constexpr int kIterations = 2000;  // of kBlocks calls each, per round

double Seconds() {
  LARGE_INTEGER counter, frequency;
  QueryPerformanceCounter(&counter);
  QueryPerformanceFrequency(&frequency);
  return double(counter.QuadPart) / double(frequency.QuadPart);
}

// The best round, so that other work on the machine counts as little as possible.
double NanosecondsPerBlock(const KernelRun& run, CpuLevel level) {
  const VideoKernels& kernels = VideoKernelsAt(level);
  Inputs inputs;
  double best = 1e30;
  for (int round = 0; round < kRounds; ++round) {
    const double start = Seconds();
    for (int iteration = 0; iteration < kIterations; ++iteration) {
      for (int i = 0; i < kBlocks; ++i) run(kernels, inputs, i);
    }
    best = std::min(best, (Seconds() - start) * 1e9 / (double(kIterations) * kBlocks));
  }
  return best;
}

int Run() {
  std::printf("%-20s", "kernel");
  for (CpuLevel level : kCpuLevels) {
    if (level <= DetectedCpuLevel()) std::printf(" %8s ns %6s", CpuLevelName(level), "/plain");
  }
  std::printf("\n");
  for (const auto& [name, run] : kKernels) {
    std::printf("%-20s", name);
    const double plain = NanosecondsPerBlock(run, CpuLevel::kPlain);
    for (CpuLevel level : kCpuLevels) {
      if (level > DetectedCpuLevel()) continue;
      const double time = level == CpuLevel::kPlain ? plain : NanosecondsPerBlock(run, level);
      std::printf(" %11.1f %6.2f", time, plain / time);
    }
    std::printf("\n");
  }
  return 0;
}

}  // namespace
}  // namespace vx::video_kernel_cases

int main() {
  return vx::video_kernel_cases::Run();
}
