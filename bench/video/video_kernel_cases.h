// The decoder's kernels as the kernel benchmarks call them, on blocks like the decoder's:
// DCT blocks of a few coefficients, places spread over a plane of pitch 1024. Shared by
// video_kernels_bench (Google Benchmark) and video_kernels_speed_win (a plain program for
// 32-bit Windows).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>
#include <utility>
#include <vector>

#include "player/codec/quantiser_tables.h"
#include "player/codec/video_kernels.h"

namespace vx::video_kernel_cases {

inline constexpr ptrdiff_t kPitch = 1024;
inline constexpr int kBlocks = 64;  // per iteration, spread over the plane as a decoder's are

struct Inputs {
  std::vector<std::array<int16_t, 64>> coefficients;
  std::array<int16_t, 64> dc_only{};  // a flat block
  std::array<int32_t, 64> samples;
  std::array<uint8_t, 64> block;
  std::vector<uint8_t> plane = std::vector<uint8_t>(kPitch * 64);

  Inputs() : coefficients(kBlocks) {
    std::mt19937 random(3);
    for (auto& dct : coefficients) {
      dct.fill(0);
      dct[0] = int16_t(512 + random() % 1024);
      for (int i = 0; i < 6; ++i) dct[1 + random() % 20] = int16_t(int(random() % 61) - 30);
    }
    dc_only[0] = 700;
    for (int32_t& sample : samples) sample = int32_t(random() % 512) - 128;
    for (uint8_t& byte : block) byte = uint8_t(random());
    for (uint8_t& byte : plane) byte = uint8_t(random());
  }
  // The block-aligned places of the plane's upper half, row by row.
  uint8_t* place(int i) { return plane.data() + (i / 64) * 8 * kPitch + (i % 64) * 8; }
};

using KernelRun = std::function<void(const VideoKernels&, Inputs&, int block)>;

inline const std::pair<const char*, KernelRun> kKernels[] = {
    {"inverse_dct",
     [](const VideoKernels& k, Inputs& in, int i) {
       k.inverse_dct(in.coefficients[i].data(), IntraQuantiser(i % 16), in.samples.data());
     }},
    {"inverse_dct_dc_only",
     [](const VideoKernels& k, Inputs& in, int i) {
       k.inverse_dct(in.dc_only.data(), IntraQuantiser(i % 16), in.samples.data());
     }},
    {"put_samples", [](const VideoKernels& k, Inputs& in,
                       int i) { k.put_samples(in.place(i), kPitch, in.samples.data()); }},
    {"add_samples", [](const VideoKernels& k, Inputs& in,
                       int) { k.add_samples(in.block.data(), in.samples.data()); }},
    {"add_residue",
     [](const VideoKernels& k, Inputs& in, int i) { k.add_residue(in.block.data(), in.place(i)); }},
    {"fill_block", [](const VideoKernels& k, Inputs& in,
                      int i) { k.fill_block(in.place(i), kPitch, uint8_t(i)); }},
    {"copy_block",
     [](const VideoKernels& k, Inputs& in, int i) {
       k.copy_block(in.place(i), kPitch, in.place(i) + 16 * kPitch + 3, kPitch);
     }},
    {"enlarge_block", [](const VideoKernels& k, Inputs& in,
                         int i) { k.enlarge_block(in.place(i / 2 * 2), kPitch, in.block.data()); }},
};

}  // namespace vx::video_kernel_cases
