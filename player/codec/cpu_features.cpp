#include "player/codec/cpu_features.h"

#include <cpuid.h>

namespace vx {
namespace {

uint32_t g_detected = 0;
uint32_t g_mask = ~0u;

uint32_t Detect() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  // __get_cpuid also answers 0 on processors whose ID flag cannot be toggled.
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return kCpuTested;
  uint32_t features = kCpuTested;
  if (edx & (1u << 23)) features |= kCpuMmx;
  if (edx & (1u << 25)) features |= kCpuSse;
  if (edx & (1u << 26)) features |= kCpuSse2;
  if (static_cast<unsigned>(__get_cpuid_max(0x80000000u, nullptr)) > 0x80000000u &&
      __get_cpuid(0x80000001u, &eax, &ebx, &ecx, &edx) && (edx & (1u << 31))) {
    features |= kCpu3dNowExtended;
  }
  return features;
}

}  // namespace

uint32_t CpuFeatures() {
  if (!(g_detected & kCpuTested)) g_detected = Detect();
  return g_detected & (g_mask | kCpuTested);
}

void SetCpuFeatureMask(uint32_t mask) {
  g_mask = mask;
}

}  // namespace vx
