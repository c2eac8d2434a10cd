// Reading the header of a Flash movie ("FWS" plain, or "CWS" zlib-compressed from version 6 on):
// signature, version, length, frame rectangle in twips, frame rate and frame count.
#pragma once

#include <cstdint>
#include <span>

#include "archive/stream.h"

namespace stub {

struct FlashMovieHeader {
  char Signature[3] = {};
  uint8_t Version = 0;
  uint32_t FileLength = 0;
  int32_t Xmin = 0;
  int32_t Xmax = 0;
  int32_t Ymin = 0;
  int32_t Ymax = 0;
  uint8_t FrameRateInt = 0;
  uint8_t FrameRateFrac = 0;
  uint32_t FrameCount = 0;
};

// The `count`-bit field (count <= 32) at `bit_offset`, most significant bit first (the highest
// bit of each byte comes first). Bits beyond `bytes` read as 0.
uint32_t ReadBits(std::span<const uint8_t> bytes, uint32_t bit_offset, uint32_t count);

// True when the header was recognised and parsed. Signature, Version and FileLength are filled
// whenever the stream is longer than 22 bytes. Raises infs::EZDecompressionError when the
// compressed part of a "CWS" movie is corrupt.
bool ReadMovieHeader(infs::TStream& stream, FlashMovieHeader& header);

}  // namespace stub
