/*
 * Turns the current decoded picture into a PNG. The frame copy source keeps only the scaling and
 * grayscale bits of the movie flags and the chroma-swap bit of the open flags. The whole scaled
 * display is copied into a 24-bit buffer, which is handed to WritePng.
 */
#include "tools/vxa/convert_png_frames.h"

#include "player/codec/pixel_format.h"
#include "player/runtime/frame_copy.h"
#include "tools/vxa/convert_png_writer.h"

namespace vx {

bool WritePngFrame(const FrameBufferSet& pictures, uint32_t width, uint32_t height,
                   uint32_t movie_flags, uint32_t open_flags, const std::string& path,
                   std::vector<uint8_t>* rgb) {
  FrameCopySource source;
  source.frames = &pictures;
  source.frame_width = width;
  source.frame_height = height;
  source.movie_flags =
      (movie_flags & (kCopyScalingMask | kCopyGrayscale)) | (open_flags & kCopyChromaSwapped);
  const DisplaySize display = ScaledDisplaySize(width, height, ScalingMode(source.movie_flags));
  // A tight pitch of 3 bytes per pixel; for example, a display 320 wide gives 960.
  const ptrdiff_t pitch = ptrdiff_t(display.width) * 3;
  rgb->assign(size_t(pitch) * display.height, 0);
  // Code 2 stores bytes red, green, blue: the order of a PNG row.
  CopyFrameToBuffer(source, {rgb->data(), pitch, int(display.height)},
                    {0, 0, int(display.width), int(display.height)}, kBgr24 | kCopyWhole);
  return WritePng(path, rgb->data(), pitch, display.width, display.height);
}

}  // namespace vx
