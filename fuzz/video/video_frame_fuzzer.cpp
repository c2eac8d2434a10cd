// Decodes arbitrary bytes as one video frame, once at every CPU level the processor
// has: the levels must agree on every sample, the changed-cell map, the changed share
// and the picture index. The first bytes choose the frame size, the decode and movie
// flags, one or two pictures and whether a changed-cell map is kept; the rest is the
// video data, in a buffer of exactly its size.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "player/codec/cpu_features.h"
#include "player/codec/video_decoder.h"

namespace {

constexpr size_t kParameterBytes = 6;
constexpr uint32_t kFlagChoices[] = {vx::kDecodeKeepCurrentPicture, vx::kDecodeSkipLuma,
                                     vx::kDecodeOlderBitstream, vx::kDecodeSkipChroma,
                                     vx::kDecodeAlpha};

uint32_t Aligned(uint32_t size) {
  return (size + 7) & ~7u;
}

// What one decode left behind.
struct Decoded {
  std::vector<std::vector<uint8_t>> planes;
  std::vector<uint8_t> cells;
  int changed = 0;
  uint32_t current_picture = 0;

  bool operator==(const Decoded& other) const {
    return planes == other.planes && cells == other.cells && changed == other.changed &&
           current_picture == other.current_picture;
  }
};

Decoded Decode(const uint8_t* data, const std::vector<uint8_t>& video) {
  const uint32_t width = 1 + data[0] % 96 + (data[2] & 1) * 160;
  const uint32_t height = 1 + data[1] % 96;
  uint32_t flags = 0;
  for (size_t i = 0; i < std::size(kFlagChoices); ++i) {
    if (data[3] & (1u << i)) flags |= kFlagChoices[i];
  }
  const uint32_t movie_flags = (data[3] & 0x20) ? vx::kVideoHasAlphaPart : 0;
  const uint32_t picture_count = 1 + ((data[3] >> 6) & 1);
  const bool with_map = (data[3] & 0x80) != 0;

  vx::FrameBufferSet pictures;
  pictures.picture_count = picture_count;
  pictures.luma_width = Aligned(width);
  pictures.luma_height = Aligned(height);
  pictures.chroma_width = Aligned((width + 1) / 2);
  pictures.chroma_height = Aligned((height + 1) / 2);
  pictures.current_picture = data[4] & 1;
  Decoded decoded;
  decoded.planes.reserve(8);
  for (uint32_t p = 0; p < picture_count; ++p) {
    for (int plane = 0; plane < 4; ++plane) {
      const bool chroma = plane == vx::kFirstChromaPlane || plane == vx::kSecondChromaPlane;
      const uint32_t w = chroma ? pictures.chroma_width : pictures.luma_width;
      const uint32_t h = chroma ? pictures.chroma_height : pictures.luma_height;
      decoded.planes.emplace_back(size_t(w) * h, uint8_t(data[5] + plane));
      pictures.pictures[p].planes[plane] = {1, decoded.planes.back().data(), int32_t(w)};
    }
  }
  const uint32_t map_stride = (pictures.luma_width + 15) / 16;
  decoded.cells.resize(size_t(map_stride) * ((pictures.luma_height + 15) / 16));
  const vx::ChangedCellMap map = with_map
                                     ? vx::ChangedCellMap{decoded.cells.data(), int32_t(map_stride)}
                                     : vx::ChangedCellMap{};

  vx::VideoDecoder decoder(vx::ComputeBundleSizes(pictures.luma_width));
  decoded.changed =
      decoder.DecodeFrame(pictures, map, video.data(), video.size(), flags, movie_flags);
  decoded.current_picture = pictures.current_picture;
  return decoded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kParameterBytes) return 0;
  const std::vector<uint8_t> video(data + kParameterBytes, data + size);
  vx::SetCpuLevel(vx::CpuLevel::kPlain);
  const Decoded plain = Decode(data, video);
  if (plain.changed < 0 || plain.changed > 100) __builtin_trap();
  for (vx::CpuLevel level : vx::kCpuLevels) {
    if (level == vx::CpuLevel::kPlain || !vx::SetCpuLevel(level)) continue;
    if (!(Decode(data, video) == plain)) __builtin_trap();
  }
  return 0;
}
