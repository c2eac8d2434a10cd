// Blocks per second of every encoder kernel at every CPU level the processor has: the
// forward transform's projection (two per block) and the motion search's block
// difference against places spread over a plane of pitch 1024.
#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "bench/video/kernel_bench.h"
#include "player/encoder/encoder_kernels.h"

namespace vx {
namespace {

constexpr ptrdiff_t kPitch = 1024;
constexpr int kBlocks = 64;  // per iteration

struct Inputs {
  std::vector<std::array<float, 64>> values = std::vector<std::array<float, 64>>(kBlocks);
  float weights[8][8];
  std::array<float, 64> out;
  std::array<uint8_t, 64> source;
  std::vector<uint8_t> plane = std::vector<uint8_t>(kPitch * 64);

  Inputs() {
    std::mt19937 random(5);
    for (auto& block : values) {
      for (float& value : block) value = float(int(random() % 511) - 255);
    }
    for (auto& row : weights) {
      for (float& weight : row) weight = float(int(random() % 2001) - 1000) / 4096;
    }
    for (uint8_t& byte : source) byte = uint8_t(random());
    for (uint8_t& byte : plane) byte = uint8_t(random());
  }
  // Places of the plane's upper half, off the block grid as a search's are.
  const uint8_t* place(int i) const {
    return plane.data() + (i / 64) * 8 * kPitch + (i % 64) * 8 + i % 7;
  }
};

using KernelRun = bench::KernelRun<EncoderKernels, Inputs>;

const std::pair<const char*, KernelRun> kKernels[] = {
    {"project",
     [](const EncoderKernels& k, Inputs& in, int i) {
       k.project(in.values[i].data(), in.weights, 256, in.out.data());
       benchmark::DoNotOptimize(in.out);
     }},
    {"block_sad",
     [](const EncoderKernels& k, Inputs& in, int i) {
       benchmark::DoNotOptimize(k.block_sad(in.source.data(), in.place(i), kPitch));
     }},
};

const bool kRegistered = [] {
  bench::RegisterKernels<EncoderKernels, Inputs>("EncoderKernel", EncoderKernelsAt, kBlocks,
                                                 kKernels);
  return true;
}();

}  // namespace
}  // namespace vx
