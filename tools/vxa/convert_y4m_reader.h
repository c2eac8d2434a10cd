// Reads the pictures of a 4:2:0 (or monochrome) YUV4MPEG2 stream one after another.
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

class Y4mReader {
 public:
  // Reads the stream header. Returns the error message, empty on success.
  std::string Open(std::istream& in);

  uint32_t width() const { return width_; }
  uint32_t height() const { return height_; }
  bool mono() const { return mono_; }
  // The frame rate of the header's F field (25/1 when it has none).
  uint32_t rate_numerator() const { return rate_numerator_; }
  uint32_t rate_denominator() const { return rate_denominator_; }

  // The next picture; monochrome streams give chroma planes of 128. False at the end of
  // the stream (`error` empty) or when the stream is damaged (`error` says how).
  bool Next(Y4mPicture* picture, std::string* error);
  // Passes over the next picture; false at the end or on damage, as Next.
  bool Skip(std::string* error);

 private:
  bool StartPicture(std::string* error);

  std::istream* in_ = nullptr;
  uint32_t width_ = 0, height_ = 0;
  bool mono_ = false;
  uint32_t rate_numerator_ = 25, rate_denominator_ = 1;
  uint32_t pictures_ = 0;  // pictures started so far
};

// Reads picture `index` (from 0). Returns the error message, empty on success.
std::string ReadY4mPicture(std::istream& in, uint32_t index, Y4mPicture* picture);

}  // namespace vx
