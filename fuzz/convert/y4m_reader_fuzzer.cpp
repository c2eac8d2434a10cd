// Any bytes as a YUV4MPEG2 stream: the reader answers with a picture or a message.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "tools/vxa/convert_y4m_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  vx::Y4mPicture picture;
  vx::ReadY4mPicture(in, size > 0 ? data[0] % 4 : 0, &picture);
  return 0;
}
