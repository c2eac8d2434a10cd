// Processor features, tested once per process, and the instruction-set level the
// converters and the video decoder's kernels run at.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vx {

enum CpuFeature : uint32_t {
  kCpuMmx = 1u << 0,
  kCpu3dNowExtended = 1u << 1,
  kCpuSse = 1u << 2,
  kCpuSse2 = 1u << 3,
  kCpuTested = 1u << 31,  // marks the word as filled in
};

// The detected features (with kCpuTested set), limited by the current feature mask.
// Safe to call from any thread.
uint32_t CpuFeatures();

// Limits what CpuFeatures() reports, so that tests and tools can force the plain code
// paths on a processor that has MMX. The mask never adds features the processor lacks.
void SetCpuFeatureMask(uint32_t mask);

// Instruction-set levels with code of their own, in rising order.
enum class CpuLevel : uint8_t { kPlain, kMmx, kSse2 };
inline constexpr CpuLevel kCpuLevels[] = {CpuLevel::kPlain, CpuLevel::kMmx, CpuLevel::kSse2};

// The best level the processor has, whatever the mask.
CpuLevel DetectedCpuLevel();
// The level the code runs at now: the best one CpuFeatures() allows.
CpuLevel CurrentCpuLevel();
// Makes every kernel chooser (converters and video decoder) run at `level`, by setting
// the feature mask; false, changing nothing, when the processor lacks the level.
bool SetCpuLevel(CpuLevel level);

// "plain", "mmx" or "sse2", as the tools' --cpu option spells them.
const char* CpuLevelName(CpuLevel level);
std::optional<CpuLevel> CpuLevelNamed(std::string_view name);

}  // namespace vx
