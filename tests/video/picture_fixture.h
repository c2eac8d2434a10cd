// Zero-filled pictures for decoder tests: planes with pitch = aligned plane width.
#pragma once

#include <cstdint>
#include <vector>

#include "player/codec/frame_buffer_set.h"
#include "player/codec/video_decoder.h"

namespace vx {

// Holds the samples of up to two pictures and points set's planes into them, so the decoder writes
// straight into vectors the tests can compare byte for byte; set, current_picture included,
// carries over from one Decode call to the next.
class TestPictures {
 public:
  TestPictures(uint32_t width, uint32_t height, uint32_t picture_count, bool alpha = false) {
    // Rounds up to a multiple of 8: width 13 gives 16, and its chroma width (13 + 1) / 2 = 7 gives
    // 8.
    const auto align = [](uint32_t v) { return (v + 7) & ~7u; };
    set.picture_count = picture_count;
    set.luma_width = align(width);
    set.luma_height = align(height);
    set.chroma_width = align((width + 1) / 2);
    set.chroma_height = align((height + 1) / 2);
    for (uint32_t p = 0; p < picture_count; ++p) {
      for (int plane = 0; plane < 4; ++plane) {
        // Without alpha this plane's storage stays empty and its planes entry is left unset.
        if (plane == kAlphaPlane && !alpha) continue;
        const bool chroma = plane == kFirstChromaPlane || plane == kSecondChromaPlane;
        const uint32_t w = chroma ? set.chroma_width : set.luma_width;
        const uint32_t h = chroma ? set.chroma_height : set.luma_height;
        storage[p][plane].assign(size_t(w) * h, 0);
        set.pictures[p].planes[plane] = {1, storage[p][plane].data(), int32_t(w)};
      }
    }
  }

  // The samples of one plane (rows of the aligned plane width).
  const std::vector<uint8_t>& Plane(uint32_t picture, int plane) const {
    return storage[picture][plane];
  }
  // set keeps the data pointer taken in the constructor, so callers replace the contents with a
  // vector of the same size.
  std::vector<uint8_t>& MutablePlane(uint32_t picture, int plane) {
    return storage[picture][plane];
  }

  int Decode(const std::vector<uint8_t>& video, uint32_t flags = 0, uint32_t movie_flags = 0,
             ChangedCellMap map = {}) {
    VideoDecoder decoder(ComputeBundleSizes(set.luma_width));
    return decoder.DecodeFrame(set, map, video.data(), video.size(), flags, movie_flags);
  }

  FrameBufferSet set;

 private:
  std::vector<uint8_t> storage[2][4];
};

}  // namespace vx
