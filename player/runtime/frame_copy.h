// Copy of the current decoded picture into a caller's pixel buffer, through the pixel
// converters, with the display scaling modes and the partial copy of changed cells.
#pragma once

#include <cstddef>
#include <cstdint>

#include "player/codec/frame_buffer_set.h"

namespace vx {

struct FrameCopySource {
  const FrameBufferSet* frames = nullptr;
  const ChangedCellMap* changed = nullptr;  // the map the copy reads; null forces whole copies
  uint32_t frame_width = 0;                 // stored picture size, before the scaling mode
  uint32_t frame_height = 0;
  uint32_t movie_flags = 0;  // open flags: scaling mode, grayscale, chroma order
  int change_level = 100;    // share (0-100) of the last frame that changed
};

// The buffer stands for the whole display area. A negative pitch stores display row d
// at buffer row (height - 1 - d); `pixels` is always the start of the buffer.
struct CopyDestination {
  uint8_t* pixels = nullptr;
  ptrdiff_t pitch = 0;
  int height = 0;
};

// A rectangle of the display area, in display pixels.
struct CopyArea {
  int x = 0, y = 0, width = 0, height = 0;
};

struct DisplaySize {
  uint32_t width = 0, height = 0;
};

// The display size of a picture under a scaling mode (bits 28-30 of the flags).
DisplaySize ScaledDisplaySize(uint32_t frame_width, uint32_t frame_height, uint32_t mode);

// Copies the part of the current picture that `area` shows. The copy flags are the
// caller's (format code, 0x800 to show alpha as brightness, bit 31 for a whole copy);
// the movie's scaling mode, grayscale and chroma-order bits are added. Below a change
// level of 75 only the changed 16-pixel cells are copied; a whole copy sets the level
// to 100. Returns false when nothing was copied (empty area, unsupported format).
bool CopyFrameToBuffer(FrameCopySource& source, const CopyDestination& dest, const CopyArea& area,
                       uint32_t copy_flags);

}  // namespace vx
