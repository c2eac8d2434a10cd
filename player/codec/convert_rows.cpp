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

}  // namespace

// 24-bit pixels are converted as 32-bit ones; the low three bytes are the pixel.
void WriteRowPacked24(const uint8_t* row_buffer, uint8_t* dest, int n) {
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
