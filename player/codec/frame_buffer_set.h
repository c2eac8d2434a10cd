// The decoded pictures of a movie, shared by the video decoder, the playback core
// and the frame copy.
#pragma once

#include <cstdint>

namespace vx {

// Plane slots of a picture, in their fixed order.
enum PlaneIndex : int { kLumaPlane = 0, kFirstChromaPlane = 1, kSecondChromaPlane = 2, kAlphaPlane = 3 };

struct PlaneSlot {
  uint32_t wanted = 0;        // 1 for luma and chroma; the movie's alpha bit for alpha
  uint8_t* samples = nullptr; // null in an unused picture
  int32_t pitch = 0;          // bytes per row
};

struct Picture {
  PlaneSlot planes[4];
};

struct FrameBufferSet {
  uint32_t picture_count = 0;  // 1 when every frame is a key frame, else 2
  uint32_t luma_width = 0;     // frame width rounded up to a multiple of 8
  uint32_t luma_height = 0;
  uint32_t chroma_width = 0;   // ((frame width + 1) / 2) rounded up to a multiple of 8
  uint32_t chroma_height = 0;
  uint32_t current_picture = 0;
  Picture pictures[2];
};

// One byte per 16x16 cell of the luma plane; the decoder only ever writes 1.
struct ChangedCellMap {
  uint8_t* cells = nullptr;
  int32_t stride = 0;
};

}  // namespace vx
