// `vxa convert`: one picture through the frame copy into a destination buffer, as the
// player would copy it into a display surface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "player/runtime/frame_copy.h"
#include "tools/vxa/convert_y4m_reader.h"

namespace vx {

struct ConvertRequest {
  uint32_t format = 0;      // PixelFormatCode
  std::optional<bool> mmx;  // force a path; unset: what the processor offers
  uint32_t mode = 0;        // display scaling mode 0-7
  bool grayscale = false;
  bool show_alpha = false;
  bool swap_chroma = false;        // the frame buffers hold Cb first, as versions f and g do
  std::optional<ptrdiff_t> pitch;  // default: the display row, tightly (YV12: rounded up to even)
  std::optional<int> dest_height;  // default: the display height
  std::optional<CopyArea> area;    // default: the whole display
};

// The buffer (zero-filled, then one whole copy). Returns the error message, empty on
// success. `alpha` may be null.
std::string ConvertPicture(const Y4mPicture& picture, const Y4mPicture* alpha,
                           const ConvertRequest& request, std::vector<uint8_t>* buffer);

}  // namespace vx
