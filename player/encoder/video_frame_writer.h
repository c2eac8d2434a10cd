// Puts the planes of one frame's video data together: the alpha part, the luma
// length word (left out in the older layout) and the planes in stream order.
#pragma once

#include <cstdint>
#include <vector>

namespace vx {

struct VideoFrameParts {
  bool has_alpha = false;  // the movie flag 0x100000
  std::vector<uint8_t> alpha;
  bool older_layout = false;  // no luma length word
  std::vector<uint8_t> luma;
  std::vector<uint8_t> first_chroma;
  std::vector<uint8_t> second_chroma;
};

std::vector<uint8_t> AssembleVideoFrame(const VideoFrameParts& parts);

}  // namespace vx
