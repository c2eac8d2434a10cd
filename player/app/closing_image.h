// The built-in closing image: a one-frame 224 x 252 movie shown after the last loop.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Common/version.h"
#include "player/codec/pixel_format.h"

namespace vx {

inline constexpr uint32_t kClosingImageWidth = 224;
inline constexpr uint32_t kClosingImageHeight = 252;

// Whether the closing image is copied straight into a display buffer of this layout,
// centred in it: the RGB layouts (codes 1-12), whose pixels each take whole bytes of one
// row, so that a column offset of x * BytesPerPixel reaches the image's corner. For the
// palette and the YUV layouts the player makes a buffer of the image's own size instead.
inline constexpr bool CanCopyClosingImageInto(PixelFormatCode format) {
  return format >= kRgb24 && format <= kRgb664;
}

// Where a click on the closing image leads.
inline constexpr char kProjectPage[] = "https://vexa-video.example.org/";
// The version check's page; "win64&" is added for a 32-bit player on 64-bit Windows.
inline constexpr char kVersionCheckPage[] = "https://vexa-video.example.org/update?";
inline constexpr char kPlayerVersion[] = VX_VERSION;

extern const uint8_t kClosingImageMovie[];
extern const size_t kClosingImageMovieSize;

}  // namespace vx
