// The picture the converter benchmarks copy: 1024 x 768 with alpha, random samples and
// a change map, shared by the Google Benchmark and the Windows figures program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "player/codec/pixel_format.h"
#include "player/runtime/frame_copy.h"

namespace vx::convert_bench {

inline constexpr int kWidth = 1024, kHeight = 768;
inline constexpr int kCellColumns = kWidth / 16, kCellRows = kHeight / 16;

struct BenchPicture {
  std::vector<uint8_t> planes[4];
  FrameBufferSet frames;
  std::vector<uint8_t> cells = std::vector<uint8_t>(kCellColumns * kCellRows, 0);
  ChangedCellMap map{cells.data(), kCellColumns};
  FrameCopySource source;

  BenchPicture() {
    std::mt19937 rng(1);
    frames.picture_count = 1;
    frames.luma_width = kWidth;
    frames.luma_height = kHeight;
    frames.chroma_width = kWidth / 2;
    frames.chroma_height = kHeight / 2;
    for (int p = 0; p < 4; ++p) {
      const bool luma_sized = p == kLumaPlane || p == kAlphaPlane;
      const int w = luma_sized ? kWidth : kWidth / 2, h = luma_sized ? kHeight : kHeight / 2;
      planes[p].resize(size_t(w) * h);
      for (uint8_t& v : planes[p]) v = static_cast<uint8_t>(rng());
      frames.pictures[0].planes[p] = {1, planes[p].data(), w};
    }
    source.frames = &frames;
    source.changed = &map;
    source.frame_width = kWidth;
    source.frame_height = kHeight;
  }
};

// Room for a whole picture in `code`, with slack for the widest rows.
inline std::vector<uint8_t> Destination(uint32_t code) {
  return std::vector<uint8_t>(size_t(kWidth) * kHeight * BytesPerPixel(code) * 2);
}

}  // namespace vx::convert_bench
