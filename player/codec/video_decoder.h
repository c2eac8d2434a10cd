// Video frame decoder: turns the video data of one frame into the planes of a
// picture of a FrameBufferSet (luma, two chroma planes, optional alpha).
//
// Use:
//   VideoDecoder decoder(ComputeBundleSizes(pictures.luma_width));  // once per movie
//   int changed = decoder.DecodeFrame(pictures, map, video, video_size, flags, movie_flags);
// `video` is the frame's video data (after its audio packets). The decoder never
// touches a byte at or past video + video_size: bytes there read as zero. It writes
// the samples of the destination picture and, unless kDecodeKeepCurrentPicture is
// set, moves `pictures.current_picture` to it. With two pictures the destination is
// the one that is not current and the current one is the reference; with one picture
// the decoder works in place.
//
// The changed-cell map (optional) has one byte per 16x16 luma cell, at least
// ceil(luma_width / 16) per row and ceil(luma_height / 16) rows; the decoder only
// writes 1 into it. The result is the changed share of the picture in percent.
//
// Nothing is allocated per frame: the working buffers are set aside once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "player/codec/bundle.h"
#include "player/codec/frame_buffer_set.h"

namespace vx {

// DecodeFlags bits.
constexpr uint32_t kDecodeKeepCurrentPicture = 0x100;  // the caller advances the picture index
constexpr uint32_t kDecodeSkipLuma = 0x200;
constexpr uint32_t kDecodeOlderBitstream = 0x8000;  // no luma length word, older colour form
constexpr uint32_t kDecodeSkipChroma = 0x20000;     // grayscale
constexpr uint32_t kDecodeAlpha = 0x100000;         // with the movie flag 0x100000
// Movie flag: the video data begins with an alpha part.
constexpr uint32_t kVideoHasAlphaPart = 0x100000;

// Byte sizes of the nine bundle buffers, in bundle order.
struct BundleSizes {
  uint32_t size[kBundleCount] = {};
  uint32_t total() const;
};
BundleSizes ComputeBundleSizes(uint32_t luma_width);

// What a decode found in each plane (slots in PlaneIndex order), for tools.
struct PlaneStatistics {
  bool decoded = false;
  uint32_t type_counts[16] = {};  // block type values taken, lower-row SCALED repeats included
  uint32_t unchanged_blocks = 0;
};
struct FrameStatistics {
  PlaneStatistics planes[4];
};

class VideoDecoder {
 public:
  explicit VideoDecoder(const BundleSizes& sizes);

  // Decodes one frame; returns the changed share, 0-100. `statistics`, when given,
  // is filled for the planes decoded.
  int DecodeFrame(FrameBufferSet& pictures, ChangedCellMap map, const uint8_t* video,
                  size_t video_size, uint32_t decode_flags, uint32_t movie_flags,
                  FrameStatistics* statistics = nullptr);

 private:
  std::vector<uint8_t> storage_;
  BundleBuffers buffers_;
};

}  // namespace vx
