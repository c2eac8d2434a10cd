// Writes planar 8-bit pictures as a YUV4MPEG2 stream: 4:2:0 with JPEG chroma siting,
// or one grey plane (Cmono).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace vx {

struct Y4mPlane {
  const uint8_t* samples;
  int32_t pitch;
};

class Y4mWriter {
 public:
  // False when the file cannot be created.
  bool Open(const std::string& path, uint32_t width, uint32_t height, uint32_t rate_numerator,
            uint32_t rate_denominator, bool mono);
  ~Y4mWriter();

  // Crops each plane to the stored size: Y width x height, Cb and Cr
  // ((width+1)/2) x ((height+1)/2); Cb and Cr are ignored in a mono stream.
  bool WriteFrame(const Y4mPlane& y, const Y4mPlane& cb, const Y4mPlane& cr);

 private:
  bool WritePlane(const Y4mPlane& plane, uint32_t width, uint32_t height);

  std::FILE* file_ = nullptr;
  uint32_t width_ = 0;
  uint32_t height_ = 0;
  bool mono_ = false;
};

}  // namespace vx
