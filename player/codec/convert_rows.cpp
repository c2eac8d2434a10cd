// Row writers: move a finished row buffer of converted pixels into the destination.
#include <cstring>

#include "player/codec/convert_kernels.h"

namespace vx {
namespace {

template <int Bytes, int Copies>
void WriteRow(const uint8_t* row_buffer, uint8_t* dest, int n, int stored_bytes) {
  for (int i = 0; i < n; ++i, row_buffer += stored_bytes) {
    for (int copy = 0; copy < Copies; ++copy, dest += Bytes) std::memcpy(dest, row_buffer, Bytes);
  }
}

uint32_t Word(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
void PutWord(uint8_t* p, uint32_t v) {
  std::memcpy(p, &v, 4);
}

}  // namespace

// 24-bit pixels are converted as 32-bit ones; the low three bytes are the pixel. Four
// pixels at a time become three words (the processor is little-endian).
void WriteRowPacked24(const uint8_t* row_buffer, uint8_t* dest, int n) {
  for (; n >= 4; n -= 4, row_buffer += 16, dest += 12) {
    const uint32_t p0 = Word(row_buffer), p1 = Word(row_buffer + 4);
    const uint32_t p2 = Word(row_buffer + 8), p3 = Word(row_buffer + 12);
    PutWord(dest, (p0 & 0xFFFFFF) | p1 << 24);
    PutWord(dest + 4, (p1 >> 8 & 0xFFFF) | p2 << 16);
    PutWord(dest + 8, (p2 >> 16 & 0xFF) | p3 << 8);
  }
  WriteRow<3, 1>(row_buffer, dest, n, 4);
}
void WriteRowPacked24Doubled(const uint8_t* row_buffer, uint8_t* dest, int n) {
  WriteRow<3, 2>(row_buffer, dest, n, 4);
}
void WriteRowDoubled8(const uint8_t* row_buffer, uint8_t* dest, int n) {
  WriteRow<1, 2>(row_buffer, dest, n, 1);
}
void WriteRowDoubled16(const uint8_t* row_buffer, uint8_t* dest, int n) {
  WriteRow<2, 2>(row_buffer, dest, n, 2);
}
void WriteRowDoubled32(const uint8_t* row_buffer, uint8_t* dest, int n) {
  WriteRow<4, 2>(row_buffer, dest, n, 4);
}

}  // namespace vx
