// OpenFlags: the option word of a movie open, shared by the opener and the player's options.
#pragma once

#include <cstdint>

#include "player/runtime/flag_bits.h"

namespace vx {

constexpr uint32_t kOpenNoVideo = 0x400;
constexpr uint32_t kOpenRateOverride = 0x1000;
constexpr uint32_t kOpenPreload = 0x2000;
constexpr uint32_t kOpenTrackList = 0x4000;
constexpr uint32_t kOpenGrayscale = 0x20000;
constexpr uint32_t kOpenNoSkip = 0x80000;
constexpr uint32_t kOpenAlpha = 0x100000;
constexpr uint32_t kOpenNoInitialFill = 0x200000;  // also: no foreground reading in a copy
constexpr uint32_t kOpenSimulatedSpeed = 0x400000;
constexpr uint32_t kOpenFileHandle = 0x800000;
constexpr uint32_t kOpenReadBufferSize = 0x1000000;
constexpr uint32_t kOpenCustomSource = 0x2000000;
constexpr uint32_t kOpenMemory = 0x4000000;
constexpr uint32_t kOpenForegroundOnly = 0x8000000;
constexpr int kOpenScalingShift = 28;
constexpr uint32_t kOpenScalingMask = 0x70000000;

// Every flag a caller may give.
constexpr uint32_t kOpenCallerFlags[] = {kOpenNoVideo,    kOpenRateOverride,   kOpenPreload,
                                         kOpenTrackList,  kOpenGrayscale,      kOpenNoSkip,
                                         kOpenAlpha,      kOpenNoInitialFill,  kOpenSimulatedSpeed,
                                         kOpenFileHandle, kOpenReadBufferSize, kOpenCustomSource,
                                         kOpenMemory,     kOpenForegroundOnly, kOpenScalingMask};

static_assert(BitsDisjoint(kOpenCallerFlags));

}  // namespace vx
