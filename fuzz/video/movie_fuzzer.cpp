// Opens arbitrary bytes as a movie held in memory and decodes every frame, as `vxa`
// does, once per CPU level the processor has, the levels in step: after every frame
// they must agree on the result, the changed share and every sample of the picture.
// Movies too large to decode quickly are only opened.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "player/codec/cpu_features.h"
#include "player/runtime/byte_source.h"
#include "tools/vxa/movie_session.h"

namespace {

bool SamePictures(const vx::MovieSession& a, const vx::MovieSession& b) {
  const vx::FrameBufferSet& set = a.pictures();
  if (set.current_picture != b.pictures().current_picture) return false;
  for (int plane = 0; plane < 4; ++plane) {
    const vx::PlaneSlot& slot_a = a.current().planes[plane];
    const vx::PlaneSlot& slot_b = b.current().planes[plane];
    if ((slot_a.samples == nullptr) != (slot_b.samples == nullptr)) return false;
    if (slot_a.samples == nullptr) continue;
    const bool chroma = plane == vx::kFirstChromaPlane || plane == vx::kSecondChromaPlane;
    const size_t bytes = size_t(slot_a.pitch) * (chroma ? set.chroma_height : set.luma_height);
    if (std::memcmp(slot_a.samples, slot_b.samples, bytes) != 0) return false;
  }
  return true;
}

}  // namespace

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
  std::vector<vx::CpuLevel> levels;
  for (vx::CpuLevel level : vx::kCpuLevels) {
    if (level <= vx::DetectedCpuLevel()) levels.push_back(level);
  }
  std::vector<vx::MovieSession> sessions(levels.size());
  for (vx::MovieSession& session : sessions) {
    if (!session.OpenSource(std::make_unique<vx::MemoryByteSource>(data, size)).empty()) {
      __builtin_trap();  // the same bytes opened once already
    }
  }
  for (uint32_t n = 1; n <= header.frame_count; ++n) {
    bool first_decoded = false;
    int first_changed = 0;
    for (size_t i = 0; i < levels.size(); ++i) {
      vx::SetCpuLevel(levels[i]);
      int changed = 0;
      const bool decoded = sessions[i].DecodeFrame(n, vx::kDecodeAlpha, nullptr, &changed);
      if (decoded && (changed < 0 || changed > 100)) __builtin_trap();
      if (i == 0) {
        first_decoded = decoded;
        first_changed = changed;
      } else if (decoded != first_decoded || changed != first_changed ||
                 !SamePictures(sessions[0], sessions[i])) {
        __builtin_trap();
      }
    }
  }
  return 0;
}
