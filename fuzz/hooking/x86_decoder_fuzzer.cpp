// Arbitrary bytes as code: the map, the run choice and the relocated copy must stay
// inside their buffers whatever the bytes are.
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

#include "hooking/x86_trampoline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> code(data, size);
  const vx::CpuInstructionMap map(code);
  for (size_t minimum : {size_t{6}, size_t{5}}) {
    try {
      const size_t length = vx::LengthOfCpuInstructionSequence(map, minimum);
      if (length == 0) continue;
      std::vector<uint8_t> copy(vx::RelocatedSize(map, length));
      vx::CopyCpuInstructionSequence(map, length, 0x00401000, copy, 0x7FF00000);
    } catch (const std::logic_error&) {
      // An inconsistent map is reported, never acted on.
    }
  }
  return 0;
}
