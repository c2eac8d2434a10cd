/*
 * Builds a minimal PNG in memory. The rows, each prefixed by filter byte 0, are deflated with
 * zlib's compress2 at level 6. They are wrapped in the signature and IHDR, IDAT and IEND chunks,
 * each with its length and CRC-32. WritePng writes the result with stdio.
 */
#include "tools/vxa/convert_png_writer.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>

namespace vx {
namespace {

void PutBigEndian32(std::vector<uint8_t>* out, uint32_t value) {
  // Most significant byte first; for example, 640 becomes 00 00 02 80.
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<uint8_t>(value >> shift));
}

// A chunk: length, type, data, and the CRC of type and data.
void PutChunk(std::vector<uint8_t>* out, const char type[4], const std::vector<uint8_t>& data) {
  PutBigEndian32(out, static_cast<uint32_t>(data.size()));
  const size_t type_at = out->size();
  out->insert(out->end(), type, type + 4);
  out->insert(out->end(), data.begin(), data.end());
  // The CRC covers the type and data but not the length, so it starts at type_at.
  const uLong crc = crc32(0, out->data() + type_at, static_cast<uInt>(4 + data.size()));
  PutBigEndian32(out, static_cast<uint32_t>(crc));
}

}  // namespace

std::vector<uint8_t> EncodePng(const uint8_t* rgb, ptrdiff_t pitch, uint32_t width,
                               uint32_t height) {
  // Every row starts with filter type 0 (none).
  const size_t row_bytes = size_t{width} * 3;
  std::vector<uint8_t> rows;
  // For example, a 2x2 picture needs 2 rows of 1 + 6 bytes, 14 in all.
  rows.reserve((row_bytes + 1) * height);
  for (uint32_t y = 0; y < height; ++y) {
    rows.push_back(0);
    // `pitch` is the byte distance between source rows, which may be more than width * 3.
    const uint8_t* row = rgb + static_cast<ptrdiff_t>(y) * pitch;
    rows.insert(rows.end(), row, row + row_bytes);
  }
  // compressBound is the most compress2 can produce, so the buffer is large enough; it is shrunk
  // to the real size afterwards.
  uLongf packed_size = compressBound(static_cast<uLong>(rows.size()));
  std::vector<uint8_t> packed(packed_size);
  if (compress2(packed.data(), &packed_size, rows.data(), static_cast<uLong>(rows.size()), 6) !=
      Z_OK) {
    return {};
  }
  packed.resize(packed_size);

  std::vector<uint8_t> header;
  PutBigEndian32(&header, width);
  PutBigEndian32(&header, height);
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, filter set 0, no interlace
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> png(kSignature, kSignature + 8);
  PutChunk(&png, "IHDR", header);
  PutChunk(&png, "IDAT", packed);
  // IEND has no data but still carries its length and CRC.
  PutChunk(&png, "IEND", {});
  return png;
}

bool WritePng(const std::string& path, const uint8_t* rgb, ptrdiff_t pitch, uint32_t width,
              uint32_t height) {
  const std::vector<uint8_t> png = EncodePng(rgb, pitch, width, height);
  if (png.empty()) return false;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
  // fclose is checked too, because buffered data can fail only when it is flushed.
  return std::fclose(file) == 0 && written;
}

}  // namespace vx
