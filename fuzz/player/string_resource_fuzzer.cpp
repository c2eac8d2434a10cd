// Any bytes as a Windows executable whose string 16 (and one other string) is looked for,
// and a movie attached to it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/vxa/attach.h"
#include "tools/vxa/pe_string_resource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> image(data, data + size);
  vx::StringResourceSlot slot;
  std::string error;
  if (vx::FindStringResource(image, size > 0 ? data[0] : 0, &slot, &error)) {
    if (slot.offset + 2 * slot.length > image.size()) __builtin_trap();
  }
  const std::vector<uint8_t> before = image;
  if (!vx::AttachMovie(&image, {'V', 'X', 'A', 'i'}, &error) && image != before) __builtin_trap();
  return 0;
}
