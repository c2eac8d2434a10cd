// `vxa decode --png`: decoded pictures as PNG files, through the 24-bit converter, as
// the player would show them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "player/codec/frame_buffer_set.h"

namespace vx {

// Writes the current picture of `pictures` (a width x height movie) to `path`. The
// movie flags give the scaling mode and grayscale, the open flags the chroma order.
// `rgb` is scratch space kept between calls. False when the file cannot be written.
bool WritePngFrame(const FrameBufferSet& pictures, uint32_t width, uint32_t height,
                   uint32_t movie_flags, uint32_t open_flags, const std::string& path,
                   std::vector<uint8_t>* rgb);

}  // namespace vx
