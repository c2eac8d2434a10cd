// Any picture size, layout, scaling mode, flags, area, pitch sign, destination height
// and changed-cell map: the copy stays inside the planes and the destination buffer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "player/codec/cpu_features.h"
#include "player/codec/pixel_format.h"
#include "player/runtime/frame_copy.h"

namespace {

// Hands out the fuzz input as big-endian two-byte values; once the data runs out it yields 0 or
// the one byte left, so every choice still gets a value.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint32_t Take(uint32_t range) {
    uint32_t value = 0;
    for (int i = 0; i < 2 && at_ < size_; ++i) value = value << 8 | data_[at_++];
    // A range of 0 returns the raw value, up to 65535; bytes 0x01 0x2C with range 70 give 300 % 70
    // = 20.
    return range ? value % range : value;
  }

 private:
  const uint8_t* data_;
  size_t size_, at_ = 0;
};

uint32_t RoundUp8(uint32_t v) {
  // Rounds up to a multiple of 8: 13 becomes 20 & ~7 = 16.
  return (v + 7) & ~7u;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vx;
  Bytes bytes(data, size);
  const uint32_t width = 1 + bytes.Take(70), height = 1 + bytes.Take(40);
  const uint32_t flags = bytes.Take(16) | (bytes.Take(8) << kCopyScalingShift) |
                         (bytes.Take(2) ? kCopyShowAlpha : 0) | (bytes.Take(2) ? kCopyWhole : 0);
  const bool alpha = bytes.Take(2);
  // Half the inputs mask out MMX so the other code path runs too; the mask is reset to all
  // features before returning.
  SetCpuFeatureMask(bytes.Take(2) ? ~0u : ~uint32_t{kCpuMmx});

  FrameBufferSet frames;
  frames.picture_count = 1;
  frames.luma_width = RoundUp8(width);
  frames.luma_height = RoundUp8(height);
  // Halves rounding up before padding: width 5 gives 3, padded to 8.
  frames.chroma_width = RoundUp8((width + 1) / 2);
  frames.chroma_height = RoundUp8((height + 1) / 2);
  std::vector<uint8_t> planes[4];
  for (int p = 0; p < 4; ++p) {
    const bool luma_sized = p == kLumaPlane || p == kAlphaPlane;
    const uint32_t w = luma_sized ? frames.luma_width : frames.chroma_width;
    const uint32_t h = luma_sized ? frames.luma_height : frames.chroma_height;
    // Without alpha the alpha plane gets no buffer and its slot keeps its default.
    if (p == kAlphaPlane && !alpha) continue;
    planes[p].assign(size_t(w) * h, uint8_t(bytes.Take(256)));
    frames.pictures[0].planes[p] = {1, planes[p].data(), int32_t(w)};
  }
  // One cell per 16x16 block of the padded luma, rounded up: 72x40 gives 5 * 3 = 15 cells.
  std::vector<uint8_t> cells((frames.luma_width + 15) / 16 * ((frames.luma_height + 15) / 16));
  for (uint8_t& cell : cells) cell = uint8_t(bytes.Take(2));
  const ChangedCellMap map{cells.data(), int32_t((frames.luma_width + 15) / 16)};

  FrameCopySource source;
  source.frames = &frames;
  source.changed = &map;
  source.frame_width = width;
  source.frame_height = height;
  source.movie_flags =
      (bytes.Take(2) ? kCopyGrayscale : 0) | (bytes.Take(2) ? kCopyChromaSwapped : 0);
  source.change_level = int(bytes.Take(101));
  const DisplaySize display = ScaledDisplaySize(width, height, ScalingMode(flags));
  const ptrdiff_t pitch =
      ptrdiff_t(display.width) * BytesPerPixel(flags & kCopyFormatMask) + ptrdiff_t(bytes.Take(5));
  // Ranges from 1 to two rows more than the scaled display height.
  const int dest_height = 1 + int(bytes.Take(display.height + 2));
  const size_t chroma =
      (flags & kCopyFormatMask) == kYv12 ? 2 * size_t(dest_height / 2) * size_t(pitch / 2) : 0;
  std::vector<uint8_t> buffer(size_t(pitch) * dest_height + chroma);
  // Raw values give x and y in -50..149 and sizes in -20..229, so areas can be negative or reach
  // past the picture.
  const CopyArea area{int(bytes.Take(0)) % 200 - 50, int(bytes.Take(0)) % 200 - 50,
                      int(bytes.Take(0)) % 250 - 20, int(bytes.Take(0)) % 250 - 20};
  const ptrdiff_t signed_pitch = bytes.Take(2) ? -pitch : pitch;
  CopyFrameToBuffer(source, {buffer.data(), signed_pitch, dest_height}, area, flags);
  SetCpuFeatureMask(~0u);
  return 0;
}
