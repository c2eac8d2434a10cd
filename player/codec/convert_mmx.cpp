// MMX converters: eight pixels a step in exact 16-bit arithmetic (products keep the high
// 16 bits, clamping by saturating adds and subtracts). This file alone is built with MMX.
#include <mmintrin.h>

#include <cstring>

#include "player/codec/convert_kernels.h"

namespace vx {
namespace {

__m64 Load8(const void* p) {
  __m64 v;
  std::memcpy(&v, p, 8);
  return v;
}
__m64 Load4(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return _mm_cvtsi32_si64(v);
}
void Store8(uint8_t* p, __m64 v) {
  std::memcpy(p, &v, 8);
}

// Eight source pixels from an even column: 8 luma and alpha samples, 4 chroma pairs.
struct Block {
  const uint8_t* luma;
  const uint8_t* alpha;
  const uint8_t* cr;
  const uint8_t* cb;

  void Advance(int pixels, int pairs) {
    luma += pixels;
    if (alpha) alpha += pixels;
    cr += pairs;
    cb += pairs;
  }
};

__m64 Words(int16_t value) {
  return _mm_set1_pi16(value);
}

// Eight samples split by pixel parity: lane k holds the sample of pixel 2k (even) or
// 2k + 1 (odd), so that lane k of both halves shares the chroma of pair k and the dither
// of a row is one constant per half.
struct ByParity {
  __m64 even, odd;
};

// Y1 = ((y * 64) * 19081) >> 16 of eight pixels.
[[gnu::always_inline]] inline ByParity ScaledLuma(const uint8_t* luma) {
  const __m64 y = Load8(luma);  // word k: y[2k] | y[2k + 1] << 8
  const __m64 even = _mm_srli_pi16(_mm_slli_pi16(y, 8), 2);
  const __m64 odd = _mm_and_si64(_mm_srli_pi16(y, 2), Words(0xFF << 6));
  const __m64 scale = Words(19081);
  return {_mm_mulhi_pi16(even, scale), _mm_mulhi_pi16(odd, scale)};
}

// The chroma terms of four pixel pairs plus a bias per field: red 2 R1, green
// -(B1 + R1) and blue 5 B1, with R1 = ((cr * 32) * 26640) >> 16 and
// B1 = ((cb * 16) * 26640) >> 16.
struct ChromaTerms {
  __m64 red, green, blue;
};
[[gnu::always_inline]] inline ChromaTerms Terms(const Block& b, __m64 red_bias, __m64 green_bias,
                                                __m64 blue_bias) {
  const __m64 zero = _mm_setzero_si64();
  const __m64 scale = Words(26640);
  const __m64 r1 = _mm_mulhi_pi16(_mm_slli_pi16(_mm_unpacklo_pi8(Load4(b.cr), zero), 5), scale);
  const __m64 b1 = _mm_mulhi_pi16(_mm_slli_pi16(_mm_unpacklo_pi8(Load4(b.cb), zero), 4), scale);
  return {_mm_add_pi16(_mm_add_pi16(r1, r1), red_bias),
          _mm_sub_pi16(_mm_sub_pi16(green_bias, b1), r1),
          _mm_add_pi16(_mm_add_pi16(b1, _mm_slli_pi16(b1, 2)), blue_bias)};
}

// 24/32-bit outputs. With the bias lowered by 28672 the exact sum Y1 + term + bias - 28672
// stays within -4467..8574, so an arithmetic shift by 4 and the unsigned saturation of the
// byte packing give max(0, min(32767, Y1 + term + bias) - 28672) >> 4 exactly.
constexpr int16_t kFloor = 28672;

[[gnu::always_inline]] inline __m64 ComponentBytes(const ByParity& y, __m64 term) {
  return _mm_packs_pu16(_mm_srai_pi16(_mm_add_pi16(y.even, term), 4),
                        _mm_srai_pi16(_mm_add_pi16(y.odd, term), 4));
}

// Alpha bytes of eight pixels in the order of ComponentBytes: the even pixels, then the odd.
[[gnu::always_inline]] inline __m64 AlphaBytes(const uint8_t* alpha) {
  const __m64 a = Load8(alpha);
  return _mm_packs_pu16(_mm_and_si64(a, Words(0xFF)), _mm_srli_pi16(a, 8));
}

template <bool Alpha, bool LowRed>
struct Rgb32 {
  static constexpr int kBytes = 4;

  Rgb32(const ConverterState&, int) {}
  [[gnu::always_inline]] void Eight(const Block& b, uint8_t* out) const {
    const ChromaTerms t = Terms(b, Words(kMmxBias[0] - kFloor), Words(kMmxBias[1] - kFloor),
                                Words(kMmxBias[2] - kFloor));
    const ByParity y = ScaledLuma(b.luma);
    const __m64 red = ComponentBytes(y, t.red);
    const __m64 green = ComponentBytes(y, t.green);
    const __m64 blue = ComponentBytes(y, t.blue);
    const __m64 low = LowRed ? red : blue;
    const __m64 high = LowRed ? blue : red;
    const __m64 top = Alpha ? AlphaBytes(b.alpha) : _mm_setzero_si64();
    const __m64 low_green_even = _mm_unpacklo_pi8(low, green);
    const __m64 low_green_odd = _mm_unpackhi_pi8(low, green);
    const __m64 high_top_even = _mm_unpacklo_pi8(high, top);
    const __m64 high_top_odd = _mm_unpackhi_pi8(high, top);
    const __m64 pixels_0_2 = _mm_unpacklo_pi16(low_green_even, high_top_even);
    const __m64 pixels_4_6 = _mm_unpackhi_pi16(low_green_even, high_top_even);
    const __m64 pixels_1_3 = _mm_unpacklo_pi16(low_green_odd, high_top_odd);
    const __m64 pixels_5_7 = _mm_unpackhi_pi16(low_green_odd, high_top_odd);
    Store8(out, _mm_unpacklo_pi32(pixels_0_2, pixels_1_3));
    Store8(out + 8, _mm_unpackhi_pi32(pixels_0_2, pixels_1_3));
    Store8(out + 16, _mm_unpacklo_pi32(pixels_4_6, pixels_5_7));
    Store8(out + 24, _mm_unpackhi_pi32(pixels_4_6, pixels_5_7));
  }
};

// 16-bit and 8-bit outputs: the 12-bit components with bias and dither, each taken to its
// field width and position; the bias and dither (never below zero) are added to the
// term first, which saturates exactly where the one saturating add of the full sum would.
struct DitheredFields {
  const ConverterState& state;
  const int16_t (&bias)[2][3][4];  // this row's [parity][field]

  DitheredFields(const ConverterState& s, int dither_row)
      : state(s), bias(s.mmx_bias[dither_row]) {}

  [[gnu::always_inline]] __m64 Field(__m64 luma, __m64 term, int parity, int field) const {
    const __m64 sum = _mm_adds_pi16(luma, _mm_adds_pi16(term, Load8(bias[parity][field])));
    const __m64 component = _mm_subs_pu16(sum, Words(kFloor));
    return _mm_sll_pi16(_mm_srl_pi16(component, Load8(&state.mmx_down[field])),
                        Load8(&state.mmx_up[field]));
  }
  [[gnu::always_inline]] __m64 Pixels(const ByParity& y, const ChromaTerms& t, int parity) const {
    const __m64 luma = parity ? y.odd : y.even;
    return _mm_or_si64(_mm_or_si64(Field(luma, t.red, parity, 0), Field(luma, t.green, parity, 1)),
                       Field(luma, t.blue, parity, 2));
  }
  [[gnu::always_inline]] ByParity Eight(const Block& b) const {
    const __m64 zero = _mm_setzero_si64();
    const ChromaTerms t = Terms(b, zero, zero, zero);
    const ByParity y = ScaledLuma(b.luma);
    return {Pixels(y, t, 0), Pixels(y, t, 1)};
  }
  [[gnu::always_inline]] __m64 AlphaField(__m64 alpha) const {
    return _mm_sll_pi16(_mm_srl_pi16(alpha, Load8(&state.mmx_down[3])), Load8(&state.mmx_up[3]));
  }
};

template <bool Alpha>
struct Rgb16 {
  static constexpr int kBytes = 2;
  DitheredFields fields;

  Rgb16(const ConverterState& state, int dither_row) : fields(state, dither_row) {}
  [[gnu::always_inline]] void Eight(const Block& b, uint8_t* out) const {
    ByParity p = fields.Eight(b);
    if (Alpha) {
      const __m64 a = Load8(b.alpha);
      p.even = _mm_or_si64(p.even, fields.AlphaField(_mm_and_si64(a, Words(0xFF))));
      p.odd = _mm_or_si64(p.odd, fields.AlphaField(_mm_srli_pi16(a, 8)));
    }
    Store8(out, _mm_unpacklo_pi16(p.even, p.odd));
    Store8(out + 8, _mm_unpackhi_pi16(p.even, p.odd));
  }
};

struct Palette8 {
  static constexpr int kBytes = 1;
  DitheredFields fields;

  Palette8(const ConverterState& state, int dither_row) : fields(state, dither_row) {}
  [[gnu::always_inline]] void Eight(const Block& b, uint8_t* out) const {
    const ByParity p = fields.Eight(b);
    Store8(out, _mm_or_si64(p.even, _mm_slli_pi16(p.odd, 8)));
  }
};

template <bool ChromaFirst>
__m64 Interleave(__m64 luma, __m64 chroma, bool high) {
  const __m64 first = ChromaFirst ? chroma : luma;
  const __m64 second = ChromaFirst ? luma : chroma;
  return high ? _mm_unpackhi_pi8(first, second) : _mm_unpacklo_pi8(first, second);
}

template <bool ChromaFirst>
struct Packed {
  static constexpr int kBytes = 2;
  Packed(const ConverterState&, int) {}
  [[gnu::always_inline]] void Eight(const Block& b, uint8_t* out) const {
    const __m64 y = Load8(b.luma);
    const __m64 cb_cr = _mm_unpacklo_pi8(Load4(b.cb), Load4(b.cr));
    Store8(out, Interleave<ChromaFirst>(y, cb_cr, false));
    Store8(out + 8, Interleave<ChromaFirst>(y, cb_cr, true));
  }
};

// Doubled width: every source pixel becomes a pair carrying both chroma samples.
template <bool ChromaFirst>
struct PackedDoubled {
  static constexpr int kBytes = 4;
  PackedDoubled(const ConverterState&, int) {}
  [[gnu::always_inline]] void Eight(const Block& b, uint8_t* out) const {
    const __m64 y = Load8(b.luma);
    const __m64 cb_cr = _mm_unpacklo_pi8(Load4(b.cb), Load4(b.cr));
    const __m64 chroma[2] = {_mm_unpacklo_pi16(cb_cr, cb_cr), _mm_unpackhi_pi16(cb_cr, cb_cr)};
    const __m64 luma[2] = {_mm_unpacklo_pi8(y, y), _mm_unpackhi_pi8(y, y)};
    for (int half = 0; half < 2; ++half) {
      Store8(out + 16 * half, Interleave<ChromaFirst>(luma[half], chroma[half], false));
      Store8(out + 16 * half + 8, Interleave<ChromaFirst>(luma[half], chroma[half], true));
    }
  }
};

// Pixels that do not fill a block of eight go through a staged copy of their samples, so
// that every pixel gets the same arithmetic and nothing is read or written past the run.
template <class Kernel>
void ConvertStaged(const Kernel& kernel, Block& b, uint8_t*& dest, int lane, int count) {
  alignas(8) uint8_t luma[8] = {}, alpha[8] = {}, cr[4] = {}, cb[4] = {};
  alignas(8) uint8_t out[8 * Kernel::kBytes];
  const int pairs_touched = (lane + count + 1) / 2;
  std::memcpy(luma + lane, b.luma, static_cast<size_t>(count));
  if (b.alpha) std::memcpy(alpha + lane, b.alpha, static_cast<size_t>(count));
  std::memcpy(cr, b.cr, static_cast<size_t>(pairs_touched));
  std::memcpy(cb, b.cb, static_cast<size_t>(pairs_touched));
  kernel.Eight(Block{luma, alpha, cr, cb}, out);
  std::memcpy(dest, out + lane * Kernel::kBytes, static_cast<size_t>(count * Kernel::kBytes));
  dest += count * Kernel::kBytes;
  b.Advance(count, (lane + count) / 2);  // a lone even pixel keeps its pair
}

template <class Kernel>
int ConvertRun(const ConverterState& state, ConvertContext& c, int n, int x) {
  const int left = LeftOutPixels(n, x);
  n -= left;
  const Kernel kernel(state, c.dither_row);
  Block b{c.luma, c.alpha, c.cr, c.cb};
  uint8_t* dest = c.dest;
  if ((x & 1) && n > 0) {
    ConvertStaged<Kernel>(kernel, b, dest, 1, 1);
    --n;
  }
  for (; n >= 8; n -= 8) {
    kernel.Eight(b, dest);
    dest += 8 * Kernel::kBytes;
    b.Advance(8, 4);
  }
  if (n > 0) ConvertStaged<Kernel>(kernel, b, dest, 0, n);
  c.dest = dest;
  c.luma = b.luma;
  c.alpha = b.alpha;
  c.cr = b.cr;
  c.cb = b.cb;
  return left;
}

// The byte order of 32-bit pixels is settled once per run, outside the pixel loop.
template <bool Alpha>
int ConvertRgb32Run(const ConverterState& state, ConvertContext& c, int n, int x) {
  return state.layout.red.position == 0 ? ConvertRun<Rgb32<Alpha, true>>(state, c, n, x)
                                        : ConvertRun<Rgb32<Alpha, false>>(state, c, n, x);
}

}  // namespace

RunConverter MmxConverter(ConverterFamily family) {
  switch (family) {
    case ConverterFamily::kRgb32:
      return ConvertRgb32Run<false>;
    case ConverterFamily::kRgb32Alpha:
      return ConvertRgb32Run<true>;
    case ConverterFamily::kRgb16:
      return ConvertRun<Rgb16<false>>;
    case ConverterFamily::kRgb16Alpha:
      return ConvertRun<Rgb16<true>>;
    case ConverterFamily::kPalette8:
      return ConvertRun<Palette8>;
    case ConverterFamily::kYuy2:
      return ConvertRun<Packed<false>>;
    case ConverterFamily::kUyvy:
      return ConvertRun<Packed<true>>;
    case ConverterFamily::kYuy2Doubled:
      return ConvertRun<PackedDoubled<false>>;
    case ConverterFamily::kUyvyDoubled:
      return ConvertRun<PackedDoubled<true>>;
    case ConverterFamily::kPlanar:
      return nullptr;
  }
  return nullptr;
}

void EndConversion(const ConverterState& state) {
  if (state.mmx) _mm_empty();
}

}  // namespace vx
