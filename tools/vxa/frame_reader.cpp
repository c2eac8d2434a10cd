#include "tools/vxa/frame_reader.h"

#include <new>

namespace vx {

bool ReadWholeFrame(const MovieContainer& movie, const FrameLocation& location,
                    std::vector<uint8_t>* buffer) {
  // A damaged index may name a frame far past the end: look before allocating for it.
  uint8_t last_byte;
  if (location.length != 0 &&
      !movie.source().ReadAt(uint64_t(location.start) + location.length - 1, &last_byte, 1)) {
    return false;
  }
  try {
    if (buffer->size() < size_t(location.length) + kFramePadding) {
      buffer->resize(size_t(location.length) + kFramePadding);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return movie.ReadFrame(location, buffer->data());
}

}  // namespace vx
