// Finds one string of a Windows executable's string table (resource type 6) in the file's
// bytes, so that a tool can write into it in place. Any bytes are safe to give it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vx {

struct StringResourceSlot {
  size_t offset = 0;  // file offset of the string's first UTF-16 unit
  size_t length = 0;  // in UTF-16 units
};

// False with `error` set when the file has no such string.
bool FindStringResource(const std::vector<uint8_t>& image, uint32_t id, StringResourceSlot* slot,
                        std::string* error);

}  // namespace vx
