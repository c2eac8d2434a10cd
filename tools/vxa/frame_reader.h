// Reading one whole frame of a movie for the tools.
#pragma once

#include <cstdint>
#include <vector>

#include "player/runtime/container.h"

namespace vx {

// Reads the frame at `location` into `buffer`, grown to the frame's length plus
// kFramePadding when it is shorter: the index, not the header's largest frame, says how
// long a frame is. False when the frame ends past the end of the movie or no buffer can be
// had for it.
bool ReadWholeFrame(const MovieContainer& movie, const FrameLocation& location,
                    std::vector<uint8_t>* buffer);

}  // namespace vx
