/*
 * Copies a run's luma samples to the planar destination, each sample twice when the width is
 * doubled; chroma pointers and x are left untouched.
 */
#include "player/codec/convert_planar.h"

#include <cstring>

#include "player/codec/convert_kernels.h"

namespace vx {

void CopySamples(const uint8_t* source, uint8_t* dest, int count, int phase, int shift) {
  if (shift == 0) {
    std::memcpy(dest, source, static_cast<size_t>(count));
    return;
  }
  // With phase 0 and count 6 this writes source[0], source[0], source[1], source[1], source[2],
  // source[2].
  for (int i = 0; i < count; ++i) dest[i] = source[(phase + i) >> 1];
}

int CopyPlanarLumaRun(const ConverterState& state, ConvertContext& context, int n, int) {
  const int shift = state.width_doubled ? 1 : 0;
  CopySamples(context.luma, context.dest, n << shift, 0, shift);
  context.luma += n;
  context.dest += n << shift;
  return 0;
}

}  // namespace vx
