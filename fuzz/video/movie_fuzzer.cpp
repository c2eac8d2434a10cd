// Opens arbitrary bytes as a movie held in memory and decodes every frame, as
// `vxa` does. Movies too large to decode quickly are only opened.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "player/runtime/byte_source.h"
#include "tools/vxa/movie_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr uint64_t kMostPixels = 1u << 20;
  constexpr uint32_t kMostFrames = 64;
  vx::MovieContainer probe;
  if (probe.Open(std::make_unique<vx::MemoryByteSource>(data, size)) != vx::ContainerError::kNone) {
    return 0;
  }
  const vx::MovieHeader& header = probe.header();
  if (uint64_t(header.width) * header.height > kMostPixels || header.frame_count > kMostFrames) {
    return 0;
  }
  vx::MovieSession session;
  if (!session.OpenSource(std::make_unique<vx::MemoryByteSource>(data, size)).empty()) {
    __builtin_trap();  // the same bytes opened once already
  }
  for (uint32_t n = 1; n <= header.frame_count; ++n) {
    int changed = 0;
    if (session.DecodeFrame(n, vx::kDecodeAlpha, nullptr, &changed) &&
        (changed < 0 || changed > 100)) {
      __builtin_trap();
    }
  }
  return 0;
}
