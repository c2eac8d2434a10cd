// Processor features, tested once per process.
#pragma once

#include <cstdint>

namespace vx {

enum CpuFeature : uint32_t {
  kCpuMmx = 1u << 0,
  kCpu3dNowExtended = 1u << 1,
  kCpuSse = 1u << 2,
  kCpuSse2 = 1u << 3,
  kCpuTested = 1u << 31,  // marks the word as filled in
};

// The detected features (with kCpuTested set), limited by the current feature mask.
uint32_t CpuFeatures();

// Limits what CpuFeatures() reports, so that tests and tools can force the plain code
// paths on a processor that has MMX. The mask never adds features the processor lacks.
void SetCpuFeatureMask(uint32_t mask);

}  // namespace vx
