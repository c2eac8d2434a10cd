#include "saver/flash_header.h"

#include <array>
#include <cstring>

#include "archive/inflate_stream.h"
#include "archive/selective_stream.h"

namespace stub {
namespace {

// Bytes after the first 8 that hold the rectangle, frame rate and frame count: with the
// largest field width of 31 bits the rectangle takes 17 bytes and the rate and count 4 more.
constexpr std::size_t kHeadSize = 25;
constexpr int64_t kShortestMovie = 23;

int32_t SignExtend(uint32_t value, uint32_t bits) {
  if (bits == 0 || bits >= 32) return static_cast<int32_t>(value);
  const uint32_t sign = uint32_t{1} << (bits - 1);
  return static_cast<int32_t>((value ^ sign) - sign);
}

// Reads up to kHeadSize bytes; what the source cannot supply stays 0.
std::array<uint8_t, kHeadSize> ReadHead(infs::TStream& source) {
  std::array<uint8_t, kHeadSize> head{};
  std::size_t filled = 0, n;
  while (filled < head.size() &&
         (n = source.Read(head.data() + filled, head.size() - filled)) != 0) {
    filled += n;
  }
  return head;
}

void ParseFrame(const std::array<uint8_t, kHeadSize>& head, FlashMovieHeader& header) {
  const uint32_t nbits = ReadBits(head, 0, 5);
  header.Xmin = SignExtend(ReadBits(head, 5, nbits), nbits);
  header.Xmax = SignExtend(ReadBits(head, 5 + nbits, nbits), nbits);
  header.Ymin = SignExtend(ReadBits(head, 5 + 2 * nbits, nbits), nbits);
  header.Ymax = SignExtend(ReadBits(head, 5 + 3 * nbits, nbits), nbits);
  const std::size_t p = (5 + 4 * nbits + 7) / 8;
  header.FrameRateFrac = head[p];
  header.FrameRateInt = head[p + 1];
  header.FrameCount = head[p + 2] + 256u * head[p + 3];
}

}  // namespace

uint32_t ReadBits(std::span<const uint8_t> bytes, uint32_t bit_offset, uint32_t count) {
  uint32_t value = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t bit = uint64_t{bit_offset} + i;
    const std::size_t byte = static_cast<std::size_t>(bit / 8);
    const uint32_t set = byte < bytes.size() ? (bytes[byte] >> (7 - bit % 8)) & 1 : 0;
    value = value << 1 | set;
  }
  return value;
}

bool ReadMovieHeader(infs::TStream& stream, FlashMovieHeader& header) {
  stream.Seek(0, infs::SeekOrigin::kBegin);
  const int64_t size = stream.Size();
  if (size < kShortestMovie) return false;
  uint8_t start[8] = {};
  stream.ReadBuffer(start, sizeof start);
  std::memcpy(header.Signature, start, 3);
  header.Version = start[3];
  header.FileLength = start[4] | start[5] << 8 | start[6] << 16 | uint32_t{start[7]} << 24;

  const bool compressed = std::memcmp(header.Signature, "CWS", 3) == 0 && header.Version >= 6;
  std::array<uint8_t, kHeadSize> head;
  if (compressed) {
    // Only the first inflated bytes are needed; the rest of the movie is never inflated.
    infs::TSelectiveStream rest(&stream, 8, size);
    infs::TZDecompressionStream inflated(&rest, {});
    head = ReadHead(inflated);
  } else {
    head = ReadHead(stream);
    if (std::memcmp(header.Signature, "FWS", 3) != 0) return false;
  }
  ParseFrame(head, header);
  return true;
}

}  // namespace stub
