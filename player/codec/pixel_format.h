// Destination pixel layouts, copy flags and the converter selection that turns runs of
// planar 4:2:0 picture rows into one of those layouts.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vx {

// The number of a destination pixel layout (low four bits of the copy flags).
using PixelFormatCode = uint32_t;
inline constexpr PixelFormatCode kPalette8 = 0;  // red bits 0-2, green 3-5, blue 6-7
inline constexpr PixelFormatCode kRgb24 = 1;     // bytes blue, green, red
inline constexpr PixelFormatCode kBgr24 = 2;     // bytes red, green, blue
inline constexpr PixelFormatCode kRgb32 = 3;     // red 16-23, green 8-15, blue 0-7
inline constexpr PixelFormatCode kBgr32 = 4;     // red 0-7, green 8-15, blue 16-23
inline constexpr PixelFormatCode kArgb32 = 5;    // kRgb32 with alpha in 24-31
inline constexpr PixelFormatCode kAbgr32 = 6;    // kBgr32 with alpha in 24-31
inline constexpr PixelFormatCode kArgb4444 = 7;  // alpha 12-15, red 8-11, green 4-7, blue 0-3
inline constexpr PixelFormatCode kArgb1555 = 8;  // alpha 15, red 10-14, green 5-9, blue 0-4
inline constexpr PixelFormatCode kRgb555 = 9;    // red 10-14, green 5-9, blue 0-4
inline constexpr PixelFormatCode kRgb565 = 10;   // red 11-15, green 5-10, blue 0-4
inline constexpr PixelFormatCode kRgb655 = 11;   // red 6 bits at 11, green 5 at 6, blue 5 at 0
inline constexpr PixelFormatCode kRgb664 = 12;   // red 10-15, green 4-9, blue 0-3
inline constexpr PixelFormatCode kYuy2 = 13;     // bytes Y0 Cb Y1 Cr per pixel pair
inline constexpr PixelFormatCode kUyvy = 14;     // bytes Cb Y0 Cr Y1 per pixel pair
inline constexpr PixelFormatCode kYv12 = 15;     // planes Y, then Cr, then Cb
inline constexpr int kPixelFormatCount = 16;

// Copy flags: the format code plus options from the caller and the movie.
inline constexpr uint32_t kCopyFormatMask = 0xF;
inline constexpr uint32_t kCopyShowAlpha = 0x800;        // show the alpha plane as brightness
inline constexpr uint32_t kCopyChromaSwapped = 0x10000;  // first chroma plane is Cb (versions f, g)
inline constexpr uint32_t kCopyGrayscale = 0x20000;      // chroma taken as neutral
inline constexpr int kCopyScalingShift = 28;             // bits 28-30: display scaling mode
inline constexpr uint32_t kCopyScalingMask = 0x70000000;
inline constexpr uint32_t kCopyWhole = 0x80000000u;  // copy every row whole

// Bytes per destination pixel (the luma plane's for code 15), before width doubling.
int BytesPerPixel(PixelFormatCode code);

inline uint32_t ScalingMode(uint32_t copy_flags) {
  return (copy_flags & kCopyScalingMask) >> kCopyScalingShift;
}
inline bool WidthDoubled(uint32_t mode) {
  return mode >= 3 && mode <= 5;
}
inline bool RowsWrittenTwice(uint32_t mode) {
  return mode == 1 || mode == 4;
}

// Where a field of an RGB or palette pixel sits; width 0 means the field is absent.
struct PixelField {
  uint8_t position = 0;
  uint8_t width = 0;
  bool operator==(const PixelField&) const = default;
};

struct FieldLayout {
  PixelField red, green, blue, alpha;
  bool operator==(const FieldLayout&) const = default;
};

// Pointers of one run, advanced by the converter past the pixels it converts. Chroma
// pointers address the chroma sample of the pixel pair (2k, 2k + 1) that holds the
// run's first pixel.
struct ConvertContext {
  uint8_t* dest = nullptr;
  const uint8_t* luma = nullptr;
  const uint8_t* cr = nullptr;
  const uint8_t* cb = nullptr;
  const uint8_t* alpha = nullptr;  // read only by layouts with an alpha field
  int dither_row = 0;              // 0: even-row dither pattern, 1: odd-row pattern
};

struct ConverterState;

// Converts n pixels starting at picture column x (only its parity matters). When n > 1
// and n and x differ in parity the last pixel is left out; returns how many were left
// out (0 or 1) for the caller to convert in a further call with n = 1.
using RunConverter = int (*)(const ConverterState& state, ConvertContext& context, int n, int x);
// Writes n row-buffer pixels to the destination.
using RowWriter = void (*)(const uint8_t* row_buffer, uint8_t* dest, int n);

inline constexpr int kRowBufferBytes = 512;
inline constexpr int kFieldTableBias = 320;  // lowest field-table index is -320
inline constexpr int kFieldTableSize = 1024;

// The selector state: what the last selection chose, and the tables it needs.
struct ConverterState {
  RunConverter convert_run = nullptr;  // null when no converter takes the code
  RowWriter write_row = nullptr;       // set when the row buffer is used
  int bytes_per_pixel = 0;             // per destination pixel written for one source pixel
  bool uses_row_buffer = false;
  int row_buffer_shift = 0;  // a row-buffer chunk is 512 >> shift pixels
  bool rows_written_twice = false;
  bool width_doubled = false;
  bool planar = false;  // code 15: the frame copy lays out the planes
  bool mmx = false;
  FieldLayout layout;

  // MMX constants of the dithered outputs: bias plus dither per row pattern, pixel parity
  // and field (four equal lanes), and the shift counts that take a 12-bit component to
  // its field (red, green, blue; alpha from 8 bits).
  alignas(8) int16_t mmx_bias[2][2][3][4] = {};
  alignas(8) uint64_t mmx_down[4] = {};
  alignas(8) uint64_t mmx_up[4] = {};

  // Plain tables for the layout in `table_layout`; field tables are indexed from
  // -kFieldTableBias and hold the shifted, clamped field value.
  bool tables_ready = false;
  FieldLayout table_layout;
  uint32_t field_tables[3][kFieldTableSize];
  uint32_t alpha_table[256];
  int16_t plain_dither[2][2][3] = {};  // [row pattern][pixel parity][red, green, blue]
  uint32_t table_builds = 0;           // how often field tables were built
};

// The process-wide selector state used by the frame copy.
ConverterState& SharedConverterState();

// Picks the converter for the copy flags (format code, scaling mode) and whether the
// picture has an alpha plane. Returns false (run converter cleared) when none takes
// the code.
bool SelectConverter(ConverterState& state, uint32_t copy_flags, bool has_alpha);

// Clears the MMX register state after a sequence of runs; cheap when nothing used MMX.
void EndConversion(const ConverterState& state);

}  // namespace vx
