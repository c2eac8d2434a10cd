/*
 * Reads the processor's CPUID feature bits once, caches them in an atomic word whose kCpuTested
 * bit marks it filled, and reports them through a mask that can only remove bits. Levels come from
 * the same word, and SetCpuLevel narrows the mask so every chooser sees the lower level.
 */
#include "player/codec/cpu_features.h"

#include <cpuid.h>

#include <atomic>

namespace vx {
namespace {

// Decode workers ask from their own threads; relaxed order suffices, as a racing first
// detection stores the same word twice.
std::atomic<uint32_t> g_detected{0};
// All ones until a mask is set, hiding nothing.
std::atomic<uint32_t> g_mask{~0u};

uint32_t Detect() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  // __get_cpuid also answers 0 on processors whose ID flag cannot be toggled.
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return kCpuTested;
  // kCpuTested is set even when CPUID answers nothing, so detection does not repeat.
  uint32_t features = kCpuTested;
  if (edx & (1u << 23)) features |= kCpuMmx;
  if (edx & (1u << 25)) features |= kCpuSse;
  if (edx & (1u << 26)) features |= kCpuSse2;
  // The extended leaf is read only when the highest extended leaf lies above 0x80000000.
  if (static_cast<unsigned>(__get_cpuid_max(0x80000000u, nullptr)) > 0x80000000u &&
      __get_cpuid(0x80000001u, &eax, &ebx, &ecx, &edx) && (edx & (1u << 31))) {
    features |= kCpu3dNowExtended;
  }
  return features;
}

uint32_t DetectedFeatures() {
  uint32_t detected = g_detected.load(std::memory_order_relaxed);
  if (!(detected & kCpuTested)) {
    detected = Detect();
    g_detected.store(detected, std::memory_order_relaxed);
  }
  return detected;
}

CpuLevel LevelOf(uint32_t features) {
  if (features & kCpuSse2) return CpuLevel::kSse2;
  return features & kCpuMmx ? CpuLevel::kMmx : CpuLevel::kPlain;
}

// What a level leaves out: everything above it.
uint32_t MaskFor(CpuLevel level) {
  switch (level) {
    case CpuLevel::kPlain:
      return ~uint32_t{kCpuMmx | kCpu3dNowExtended | kCpuSse | kCpuSse2};
    case CpuLevel::kMmx:
      return ~uint32_t{kCpuSse2};
    case CpuLevel::kSse2:
      break;
  }
  return ~0u;
}

}  // namespace

uint32_t CpuFeatures() {
  // kCpuTested survives any mask, so callers always get a filled word.
  return DetectedFeatures() & (g_mask.load(std::memory_order_relaxed) | kCpuTested);
}

void SetCpuFeatureMask(uint32_t mask) {
  g_mask.store(mask, std::memory_order_relaxed);
}

CpuLevel DetectedCpuLevel() {
  return LevelOf(DetectedFeatures());
}

CpuLevel CurrentCpuLevel() {
  return LevelOf(CpuFeatures());
}

bool SetCpuLevel(CpuLevel level) {
  // Compares by the enum's rising order, so only levels at or below the detected one pass.
  if (level > DetectedCpuLevel()) return false;
  SetCpuFeatureMask(MaskFor(level));
  return true;
}

const char* CpuLevelName(CpuLevel level) {
  switch (level) {
    case CpuLevel::kPlain:
      return "plain";
    case CpuLevel::kMmx:
      return "mmx";
    case CpuLevel::kSse2:
      break;
  }
  // Any value past kMmx is named sse2.
  return "sse2";
}

std::optional<CpuLevel> CpuLevelNamed(std::string_view name) {
  for (CpuLevel level : kCpuLevels) {
    if (name == CpuLevelName(level)) return level;
  }
  return std::nullopt;
}

}  // namespace vx
