#include "tools/encode/video_frame_writer.h"

namespace vx {

namespace {

void AppendWord(std::vector<uint8_t>& out, uint32_t word) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(word >> shift));
}

void AppendBytes(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

}  // namespace

std::vector<uint8_t> AssembleVideoFrame(const VideoFrameParts& parts) {
  std::vector<uint8_t> video;
  if (parts.has_alpha) {
    // The length counts from the first byte of the video data to the luma part.
    AppendWord(video, uint32_t(4 + parts.alpha.size()));
    AppendBytes(video, parts.alpha);
  }
  if (!parts.older_layout) AppendWord(video, uint32_t(4 + parts.luma.size()));
  AppendBytes(video, parts.luma);
  AppendBytes(video, parts.first_chroma);
  AppendBytes(video, parts.second_chroma);
  return video;
}

}  // namespace vx
