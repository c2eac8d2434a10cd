// Run converters and row writers behind the selector; private to the converters.
#pragma once

#include "player/codec/pixel_format.h"

namespace vx {

// What a run converter writes per source pixel.
enum class ConverterFamily {
  kRgb32,  // 32-bit pixels (also the 24-bit outputs, packed by the row writer)
  kRgb32Alpha,
  kRgb16,
  kRgb16Alpha,
  kPalette8,
  kYuy2,
  kUyvy,
  kYuy2Doubled,  // Y Cb Y Cr for every source pixel
  kUyvyDoubled,  // Cb Y Cr Y for every source pixel
  kPlanar,       // luma samples only; the frame copy handles the chroma planes
};

// The MMX converters' biases of red, green and blue on the 12-bit scale.
inline constexpr int16_t kMmxBias[3] = {25040, 30887, 24205};

RunConverter PlainConverter(ConverterFamily family);
RunConverter MmxConverter(ConverterFamily family);  // null for families without MMX code

// Code 15: copies the run's luma samples (doubled for doubled widths); the frame copy
// lays out the chroma planes with CopySamples.
int CopyPlanarLumaRun(const ConverterState& state, ConvertContext& context, int n, int x);

// Builds the plain field, alpha and dither tables for state.layout.
void BuildPlainTables(ConverterState& state);

// Row-buffer writers: 32-bit pixels packed to 3 bytes, and every pixel repeated twice.
void WriteRowPacked24(const uint8_t* row_buffer, uint8_t* dest, int n);
void WriteRowPacked24Doubled(const uint8_t* row_buffer, uint8_t* dest, int n);
void WriteRowDoubled8(const uint8_t* row_buffer, uint8_t* dest, int n);
void WriteRowDoubled16(const uint8_t* row_buffer, uint8_t* dest, int n);
void WriteRowDoubled32(const uint8_t* row_buffer, uint8_t* dest, int n);

// The lone trailing pixel a run converter leaves to its caller.
inline int LeftOutPixels(int n, int x) {
  return n > 1 && ((n ^ x) & 1) ? 1 : 0;
}

}  // namespace vx
