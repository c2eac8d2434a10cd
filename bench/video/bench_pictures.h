// The decoder's two pictures for a benchmark: 4:2:0 planes of one size, owned here.
#pragma once

#include <cstdint>
#include <vector>

#include "player/codec/frame_buffer_set.h"

namespace vx::bench {

// Builds a two-picture FrameBufferSet whose three planes point into vectors owned by this object.
// Luma is full size and both chroma planes are half width and half height, by integer division, so
// a width of 641 gives 320. Every byte starts as `fill`, and each plane is recorded with its own
// width. Copying is deleted because a copy's set would still point into the original's vectors.
class BenchPictures {
 public:
  BenchPictures(uint32_t width, uint32_t height, uint8_t fill) {
    set_.picture_count = 2;
    set_.luma_width = width;
    set_.luma_height = height;
    set_.chroma_width = width / 2;
    set_.chroma_height = height / 2;
    for (int p = 0; p < 2; ++p) {
      for (int plane = 0; plane < 3; ++plane) {
        const uint32_t plane_width = plane == 0 ? width : width / 2;
        const uint32_t plane_height = plane == 0 ? height : height / 2;
        planes_[p][plane].assign(size_t(plane_width) * plane_height, fill);
        set_.pictures[p].planes[plane] = {1, planes_[p][plane].data(), int32_t(plane_width)};
      }
    }
  }
  BenchPictures(const BenchPictures&) = delete;
  BenchPictures& operator=(const BenchPictures&) = delete;

  FrameBufferSet& set() { return set_; }

 private:
  FrameBufferSet set_;
  std::vector<uint8_t> planes_[2][3];
};

}  // namespace vx::bench
