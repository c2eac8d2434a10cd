// Decodes one plane of a video frame: 8x8 blocks, row of blocks after row of
// blocks, side information from the nine bundles, coefficients and residues inline.
#pragma once

#include <cstddef>
#include <cstdint>

#include "player/codec/bundle.h"

namespace vx {

struct PlaneJob {
  uint32_t width = 0;   // multiple of 8
  uint32_t height = 0;  // multiple of 8
  uint8_t* destination = nullptr;
  const uint8_t* reference = nullptr;  // equals destination when decoding in place
  int32_t pitch = 0;                   // the same for both pictures
  const uint8_t* data = nullptr;       // the frame's video data
  size_t data_size = 0;
  size_t start = 0;  // offset of the plane's bit stream in the video data
  // Changed-cell map (null for none); step per block in half cells: 1 for luma and
  // alpha (a cell is 2x2 blocks), 2 for chroma (a cell is one block).
  uint8_t* map = nullptr;
  int32_t map_stride = 0;
  unsigned map_step = 0;
  bool older_bitstream = false;
  uint32_t* type_counts = nullptr;  // optional: 16 counters of the block types taken
};

struct PlaneResult {
  size_t end_position = 0;  // offset after the last word the reader loaded
  uint32_t unchanged_blocks = 0;
};

PlaneResult DecodePlane(const PlaneJob& job, const BundleBuffers& buffers);

}  // namespace vx
