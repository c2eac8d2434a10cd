// Reads one picture of a 4:2:0 (or monochrome) YUV4MPEG2 stream.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace vx {

struct Y4mPicture {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> luma, cb, cr;  // tightly packed; chroma (width+1)/2 x (height+1)/2
};

// Reads picture `index` (from 0). Returns the error message, empty on success.
// Monochrome streams give chroma planes of 128.
std::string ReadY4mPicture(std::istream& in, uint32_t index, Y4mPicture* picture);

}  // namespace vx
