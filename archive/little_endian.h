// Fixed-size little-endian integers on a stream.
#pragma once

#include <cstdint>

#include "archive/stream.h"

namespace infs {

// Byte i lands in bits 8i upward, so the host's byte order never matters. T may be at most 8 bytes
// wide.
template <typename T>
T ReadLe(TStream& stream) {
  uint8_t bytes[sizeof(T)];
  stream.ReadBuffer(bytes, sizeof(T));
  uint64_t value = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) value |= uint64_t{bytes[i]} << (8 * i);
  return static_cast<T>(value);
}

// Signed negatives sign-extend into bits. Only the low sizeof(T) bytes are written, so the
// two's-complement pattern survives.
template <typename T>
void WriteLe(TStream& stream, T value) {
  uint8_t bytes[sizeof(T)];
  const uint64_t bits = static_cast<uint64_t>(value);
  for (std::size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
  stream.WriteBuffer(bytes, sizeof(T));
}

}  // namespace infs
