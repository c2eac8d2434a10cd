/*
 * Writes a YUV4MPEG2 stream. Open writes the header with size, frame rate, progressive scan,
 * square pixels and the chroma tag. Each WriteFrame writes a FRAME marker and then the planes row
 * by row, taking pitch into account so that row padding is not written. Chroma planes are rounded
 * up to half size, so 7 × 5 gives 4 × 3.
 */
#include "tools/vxa/y4m_writer.h"

namespace vx {

bool Y4mWriter::Open(const std::string& path, uint32_t width, uint32_t height,
                     uint32_t rate_numerator, uint32_t rate_denominator, bool mono) {
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) return false;
  width_ = width;
  height_ = height;
  mono_ = mono;
  return std::fprintf(file_, "YUV4MPEG2 W%u H%u F%u:%u Ip A1:1 %s\n", width, height, rate_numerator,
                      rate_denominator, mono ? "Cmono" : "C420jpeg") > 0;
}

Y4mWriter::~Y4mWriter() {
  if (file_ != nullptr) std::fclose(file_);
}

// Copies width bytes from each row starting at row × pitch and fails on the first short write.
bool Y4mWriter::WritePlane(const Y4mPlane& plane, uint32_t width, uint32_t height) {
  for (uint32_t row = 0; row < height; ++row) {
    if (std::fwrite(plane.samples + size_t(row) * plane.pitch, 1, width, file_) != width) {
      return false;
    }
  }
  return true;
}

bool Y4mWriter::WriteFrame(const Y4mPlane& y, const Y4mPlane& cb, const Y4mPlane& cr) {
  if (std::fputs("FRAME\n", file_) < 0 || !WritePlane(y, width_, height_)) return false;
  if (mono_) return true;
  const uint32_t chroma_width = (width_ + 1) / 2, chroma_height = (height_ + 1) / 2;
  return WritePlane(cb, chroma_width, chroma_height) && WritePlane(cr, chroma_width, chroma_height);
}

}  // namespace vx
