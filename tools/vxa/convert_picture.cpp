/*
 * Runs one Y4M picture through the player's frame copy. CheckRequest validates the format, mode,
 * alpha size and MMX request. ConvertPicture then derives the destination pitch and height,
 * zero-fills a buffer of that size, and copies the picture into padded planes with PaddedPicture.
 * A single CopyFrameToBuffer call covers the requested area. A forced path is applied through the
 * global CPU feature mask, which is set back to ~0u afterwards.
 */
#include "tools/vxa/convert_picture.h"

#include <cstdlib>
#include <cstring>

#include "player/codec/cpu_features.h"
#include "player/codec/pixel_format.h"

namespace vx {
namespace {

// Cap on the destination buffer: 1 GiB.
constexpr size_t kLargestBuffer = size_t{1} << 30;

// Rounds up to a multiple of 8; for example, 13 becomes 16 and 16 stays 16.
uint32_t RoundUp8(uint32_t v) {
  return (v + 7) & ~7u;
}

// The picture in planes padded to multiples of 8, as the decoder keeps them. The first
// chroma plane holds Cr, as in current movies, or Cb when `cb_first`, as in versions f and
// g, whose copy is told so by its flag: either way the copy shows the picture's true colours.
class PaddedPicture {
 public:
  // Odd sizes round the chroma up. For example, a 13x9 picture has 7x5 chroma samples in 8x8
  // planes, and 16x16 luma planes.
  PaddedPicture(const Y4mPicture& picture, const Y4mPicture* alpha, bool cb_first) {
    frames.picture_count = 1;
    frames.luma_width = RoundUp8(picture.width);
    frames.luma_height = RoundUp8(picture.height);
    frames.chroma_width = RoundUp8((picture.width + 1) / 2);
    frames.chroma_height = RoundUp8((picture.height + 1) / 2);
    const uint32_t chroma_width = (picture.width + 1) / 2, chroma_height = (picture.height + 1) / 2;
    Fill(kLumaPlane, picture.luma, picture.width, picture.height, false);
    Fill(kFirstChromaPlane, cb_first ? picture.cb : picture.cr, chroma_width, chroma_height, true);
    Fill(kSecondChromaPlane, cb_first ? picture.cr : picture.cb, chroma_width, chroma_height, true);
    // The alpha plane takes the luma of the alpha picture; without alpha, plane 3 is not filled.
    if (alpha) Fill(kAlphaPlane, alpha->luma, picture.width, picture.height, false);
  }

  FrameBufferSet frames;

 private:
  // Copied row by row because the plane pitch can exceed the picture width; the padding stays
  // zero.
  void Fill(int index, const std::vector<uint8_t>& samples, uint32_t width, uint32_t height,
            bool chroma) {
    const uint32_t pitch = chroma ? frames.chroma_width : frames.luma_width;
    const uint32_t rows = chroma ? frames.chroma_height : frames.luma_height;
    planes_[index].assign(size_t{pitch} * rows, 0);
    for (uint32_t y = 0; y < height; ++y) {
      std::memcpy(&planes_[index][size_t{y} * pitch], &samples[size_t{y} * width], width);
    }
    // The plane points into planes_, so `frames` is valid only while this object lives.
    frames.pictures[0].planes[index] = {1, planes_[index].data(), static_cast<int32_t>(pitch)};
  }

  std::vector<uint8_t> planes_[4];
};

std::string CheckRequest(const Y4mPicture& picture, const Y4mPicture* alpha,
                         const ConvertRequest& request) {
  // Format codes run from 0 to kPixelFormatCount - 1.
  if (request.format >= uint32_t(kPixelFormatCount)) return "--format must be 0-15";
  if (request.mode > 7) return "--mode must be 0-7";
  if (alpha && (alpha->width != picture.width || alpha->height != picture.height)) {
    return "the alpha picture differs in size from the picture";
  }
  if (request.show_alpha && !alpha) return "--show-alpha needs --alpha";
  // Only forcing MMX on needs the check; forcing the plain path works on any processor.
  if (request.mmx.value_or(false) && !(CpuFeatures() & kCpuMmx)) {
    return "this processor has no MMX";
  }
  return "";
}

}  // namespace

std::string ConvertPicture(const Y4mPicture& picture, const Y4mPicture* alpha,
                           const ConvertRequest& request, std::vector<uint8_t>* buffer) {
  if (std::string error = CheckRequest(picture, alpha, request); !error.empty()) return error;
  const DisplaySize display = ScaledDisplaySize(picture.width, picture.height, request.mode);
  const ptrdiff_t row_bytes = ptrdiff_t(display.width) * BytesPerPixel(request.format);
  const bool planar = request.format == kYv12;
  // Each YV12 chroma plane has half the pitch, which must hold a sample for every second
  // column, the last odd one included.
  const ptrdiff_t pitch =
      request.pitch.value_or(planar ? (row_bytes + 1) & ~ptrdiff_t{1} : row_bytes);
  const int height = request.dest_height.value_or(int(display.height));
  // The pitch may be negative, but its size must still hold one display row.
  if (std::abs(pitch) < row_bytes) {
    return "--pitch must hold a display row of " + std::to_string(row_bytes) + " bytes";
  }
  // For example, row_bytes 13 gives a default pitch of 14, whose half, 7, holds (13 + 1) / 2 = 7
  // chroma samples.
  if (planar && (std::abs(pitch) % 2 != 0 || std::abs(pitch) / 2 < (row_bytes + 1) / 2)) {
    return "--pitch for YV12 must be even, its half holding a chroma row of " +
           std::to_string((row_bytes + 1) / 2) + " samples";
  }
  if (height < 1) return "--dest-height must be at least 1";
  const size_t luma_bytes = size_t(std::abs(pitch)) * size_t(height);
  // Two chroma planes of height / 2 rows at half the pitch each; for example, pitch 14 and height
  // 9 give 2 * 4 * 7 = 56 bytes after the 126 luma bytes.
  const size_t chroma_bytes = planar ? 2 * size_t(height / 2) * size_t(std::abs(pitch) / 2) : 0;
  // Dividing back catches a product that overflowed size_t.
  if (luma_bytes / size_t(height) != size_t(std::abs(pitch)) || luma_bytes > kLargestBuffer) {
    return "the destination buffer would be larger than 1 GiB";
  }
  buffer->assign(luma_bytes + chroma_bytes, 0);

  // swap_chroma both stores Cb first here and sets kCopyChromaSwapped below, so the copy still
  // shows the true colours.
  PaddedPicture padded(picture, alpha, request.swap_chroma);
  FrameCopySource source;
  source.frames = &padded.frames;
  source.frame_width = picture.width;
  source.frame_height = picture.height;
  source.movie_flags = (request.mode << kCopyScalingShift) |
                       (request.grayscale ? kCopyGrayscale : 0) |
                       (request.swap_chroma ? kCopyChromaSwapped : 0);
  // The mask is changed only when a path was forced.
  if (request.mmx) SetCpuFeatureMask(*request.mmx ? ~0u : ~uint32_t{kCpuMmx});
  const uint32_t flags = request.format | kCopyWhole | (request.show_alpha ? kCopyShowAlpha : 0);
  // Without --area, the copy covers the whole scaled display.
  CopyFrameToBuffer(source, {buffer->data(), pitch, height},
                    request.area.value_or(CopyArea{0, 0, int(display.width), int(display.height)}),
                    flags);
  SetCpuFeatureMask(~0u);
  return "";
}

}  // namespace vx
