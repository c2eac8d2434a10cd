// Writes 8-bit RGB pictures as PNG files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vx {

// The PNG file of a width x height picture whose rows hold bytes red, green, blue;
// empty when it cannot be compressed.
std::vector<uint8_t> EncodePng(const uint8_t* rgb, ptrdiff_t pitch, uint32_t width,
                               uint32_t height);

// False when the file cannot be written.
bool WritePng(const std::string& path, const uint8_t* rgb, ptrdiff_t pitch, uint32_t width,
              uint32_t height);

}  // namespace vx
