#include "player/encoder/video_frame_writer.h"

#include <cstring>

namespace vx {

namespace {

// Fills a buffer sized up front, front to back.
class ByteFiller {
 public:
  explicit ByteFiller(std::vector<uint8_t>& out) : out_(out) {}
  void Word(uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8) out_[at_++] = uint8_t(word >> shift);
  }
  void Bytes(const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return;
    std::memcpy(out_.data() + at_, bytes.data(), bytes.size());
    at_ += bytes.size();
  }

 private:
  std::vector<uint8_t>& out_;
  size_t at_ = 0;
};

}  // namespace

std::vector<uint8_t> AssembleVideoFrame(const VideoFrameParts& parts) {
  const size_t alpha_part = parts.has_alpha ? 4 + parts.alpha.size() : 0;
  const size_t luma_part = (parts.older_layout ? 0 : 4) + parts.luma.size();
  std::vector<uint8_t> video(alpha_part + luma_part + parts.first_chroma.size() +
                             parts.second_chroma.size());
  ByteFiller out(video);
  if (parts.has_alpha) {
    // The length counts from the first byte of the video data to the luma part.
    out.Word(uint32_t(alpha_part));
    out.Bytes(parts.alpha);
  }
  if (!parts.older_layout) out.Word(uint32_t(luma_part));
  out.Bytes(parts.luma);
  out.Bytes(parts.first_chroma);
  out.Bytes(parts.second_chroma);
  return video;
}

}  // namespace vx
