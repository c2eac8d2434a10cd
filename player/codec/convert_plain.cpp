// Plain converters: every multiplication replaced by table lookups, two pixels a step.
#include <cstring>

#include "player/codec/convert_kernels.h"

namespace vx {
namespace {

// Luma and chroma tables, built once per process.
struct YuvTables {
  int16_t luma[256];    // studio-range luma stretched to 0-255
  int16_t chroma[256];  // signed chroma step, scaled by 4 (red), 5 (blue), -1/-2 (green)
  YuvTables() {
    for (int v = 0; v < 256; ++v) {
      luma[v] = static_cast<int16_t>(v < 16 ? 0 : v >= 235 ? 255 : ((v - 16) * 76392) >> 16);
      chroma[v] = static_cast<int16_t>(((v - 128) * 26572) >> 16);
    }
  }
};

const YuvTables& Yuv() {
  static const YuvTables tables;
  return tables;
}

void Store(uint8_t* dest, uint32_t pixel, int bytes) {
  if (bytes == 4) {
    std::memcpy(dest, &pixel, 4);
  } else if (bytes == 2) {
    const uint16_t low = static_cast<uint16_t>(pixel);
    std::memcpy(dest, &low, 2);
  } else {
    *dest = static_cast<uint8_t>(pixel);
  }
}

// One source pixel's position in the run, and the samples it reads.
struct Samples {
  const uint8_t* luma;
  const uint8_t* alpha;
  uint8_t cr, cb;
};

template <int Bytes, bool Alpha>
struct RgbPixels {
  static constexpr int kBytes = Bytes;
  const ConverterState& state;
  const int16_t (&dither)[2][3];  // [pixel parity][red, green, blue]

  struct Terms {
    int red, green, blue;
  };
  static Terms ChromaTerms(uint8_t cr, uint8_t cb) {
    const int r = Yuv().chroma[cr], b = Yuv().chroma[cb];
    return {4 * r, -b - 2 * r, 5 * b};
  }
  uint32_t Pixel(uint8_t y, uint8_t a, const Terms& t, int parity) const {
    const int luma = Yuv().luma[y] + kFieldTableBias;
    const int16_t* d = dither[parity];
    uint32_t pixel = state.field_tables[0][luma + d[0] + t.red] |
                     state.field_tables[1][luma + d[1] + t.green] |
                     state.field_tables[2][luma + d[2] + t.blue];
    if (Alpha) pixel |= state.alpha_table[a];
    return pixel;
  }
  void One(uint8_t* dest, const Samples& s, int parity) const {
    Store(dest, Pixel(s.luma[0], Alpha ? s.alpha[0] : 0, ChromaTerms(s.cr, s.cb), parity), Bytes);
  }
  void Pair(uint8_t* dest, const Samples& s) const {
    const Terms t = ChromaTerms(s.cr, s.cb);
    Store(dest, Pixel(s.luma[0], Alpha ? s.alpha[0] : 0, t, 0), Bytes);
    Store(dest + Bytes, Pixel(s.luma[1], Alpha ? s.alpha[1] : 0, t, 1), Bytes);
  }
};

// Packed 4:2:2: a lone pixel writes its half of a pair (Cb at even x, Cr at odd x).
template <bool ChromaFirst>
struct PackedPixels {
  static constexpr int kBytes = 2;
  static void Unit(uint8_t* dest, uint8_t y, uint8_t c) {
    dest[ChromaFirst ? 1 : 0] = y;
    dest[ChromaFirst ? 0 : 1] = c;
  }
  void One(uint8_t* dest, const Samples& s, int parity) const {
    Unit(dest, s.luma[0], parity ? s.cr : s.cb);
  }
  void Pair(uint8_t* dest, const Samples& s) const {
    Unit(dest, s.luma[0], s.cb);
    Unit(dest + 2, s.luma[1], s.cr);
  }
};

// Packed 4:2:2 at double width: every source pixel becomes a whole pair with both chroma
// samples, Y Cb Y Cr (or Cb Y Cr Y).
template <bool ChromaFirst>
struct DoubledPackedPixels {
  static constexpr int kBytes = 4;
  static void Doubled(uint8_t* dest, uint8_t y, uint8_t cr, uint8_t cb) {
    PackedPixels<ChromaFirst>::Unit(dest, y, cb);
    PackedPixels<ChromaFirst>::Unit(dest + 2, y, cr);
  }
  void One(uint8_t* dest, const Samples& s, int) const { Doubled(dest, s.luma[0], s.cr, s.cb); }
  void Pair(uint8_t* dest, const Samples& s) const {
    Doubled(dest, s.luma[0], s.cr, s.cb);
    Doubled(dest + 4, s.luma[1], s.cr, s.cb);
  }
};

// The run walk shared by the plain converters: a lone first pixel at an odd x, then
// pairs, then a lone even pixel when the run is one pixel long.
template <class Pixels>
int WalkRun(const Pixels& pixels, ConvertContext& c, int n, int x) {
  const int left = LeftOutPixels(n, x);
  n -= left;
  Samples s{c.luma, c.alpha, 0, 0};
  uint8_t* dest = c.dest;
  const uint8_t* cr = c.cr;
  const uint8_t* cb = c.cb;
  auto advance = [&](int pixels_done, int chroma_done) {
    s.luma += pixels_done;
    if (s.alpha) s.alpha += pixels_done;
    dest += pixels_done * Pixels::kBytes;
    cr += chroma_done;
    cb += chroma_done;
  };
  if ((x & 1) && n > 0) {
    s.cr = *cr, s.cb = *cb;
    pixels.One(dest, s, 1);
    advance(1, 1);
    --n;
  }
  for (; n >= 2; n -= 2) {
    s.cr = *cr, s.cb = *cb;
    pixels.Pair(dest, s);
    advance(2, 1);
  }
  if (n == 1) {
    s.cr = *cr, s.cb = *cb;
    pixels.One(dest, s, 0);
    advance(1, 0);
  }
  c.luma = s.luma;
  c.alpha = s.alpha;
  c.dest = dest;
  c.cr = cr;
  c.cb = cb;
  return left;
}

template <int Bytes, bool Alpha>
int ConvertRgbRun(const ConverterState& state, ConvertContext& c, int n, int x) {
  return WalkRun(RgbPixels<Bytes, Alpha>{state, state.plain_dither[c.dither_row]}, c, n, x);
}

template <class Pixels>
int ConvertSampleRun(const ConverterState&, ConvertContext& c, int n, int x) {
  return WalkRun(Pixels{}, c, n, x);
}

uint32_t FieldValue(const PixelField& field, int k) {
  const int max = (1 << field.width) - 1;
  const int value = k < 0 ? 0 : k > 255 ? max : k >> (8 - field.width);
  return static_cast<uint32_t>(value) << field.position;
}

int DroppedBits(const PixelField& field) {
  return 8 - field.width;
}

}  // namespace

void BuildPlainTables(ConverterState& state) {
  const FieldLayout& layout = state.layout;
  const PixelField* colour[3] = {&layout.red, &layout.green, &layout.blue};
  for (int f = 0; f < 3; ++f) {
    for (int i = 0; i < kFieldTableSize; ++i) {
      state.field_tables[f][i] = FieldValue(*colour[f], i - kFieldTableBias);
    }
  }
  for (int a = 0; a < 256; ++a) {
    state.alpha_table[a] = layout.alpha.width == 0 ? 0 : FieldValue(layout.alpha, a);
  }
  // 16-bit outputs share one dither step, the coarsest of the colour fields; a byte-sized
  // (palette) pixel dithers each field by its own step; 8-bit fields drop nothing.
  const bool palette = layout.red.width + layout.green.width + layout.blue.width <= 8;
  int shared_drop = 0;
  for (const PixelField* field : colour) {
    if (DroppedBits(*field) > shared_drop) shared_drop = DroppedBits(*field);
  }
  for (int f = 0; f < 3; ++f) {
    const int q = 1 << (palette ? DroppedBits(*colour[f]) : shared_drop);
    const int offsets[2][2] = {{0, q / 2}, {q / 4, 3 * q / 4}};
    for (int row = 0; row < 2; ++row) {
      for (int parity = 0; parity < 2; ++parity) {
        state.plain_dither[row][parity][f] = static_cast<int16_t>(offsets[row][parity]);
      }
    }
  }
  state.table_layout = layout;
  state.tables_ready = true;
  ++state.table_builds;
}

RunConverter PlainConverter(ConverterFamily family) {
  switch (family) {
    case ConverterFamily::kRgb32:
      return ConvertRgbRun<4, false>;
    case ConverterFamily::kRgb32Alpha:
      return ConvertRgbRun<4, true>;
    case ConverterFamily::kRgb16:
      return ConvertRgbRun<2, false>;
    case ConverterFamily::kRgb16Alpha:
      return ConvertRgbRun<2, true>;
    case ConverterFamily::kPalette8:
      return ConvertRgbRun<1, false>;
    case ConverterFamily::kYuy2:
      return ConvertSampleRun<PackedPixels<false>>;
    case ConverterFamily::kUyvy:
      return ConvertSampleRun<PackedPixels<true>>;
    case ConverterFamily::kYuy2Doubled:
      return ConvertSampleRun<DoubledPackedPixels<false>>;
    case ConverterFamily::kUyvyDoubled:
      return ConvertSampleRun<DoubledPackedPixels<true>>;
    case ConverterFamily::kPlanar:
      return CopyPlanarLumaRun;
  }
  return nullptr;
}

}  // namespace vx
