// MMX converters: eight pixels a step in exact 16-bit arithmetic (products keep the high
// 16 bits, clamping by saturating adds and subtracts). This file alone is built with MMX.
#include <mmintrin.h>

#include <cstring>

#include "player/codec/convert_kernels.h"

namespace vx {
namespace {

__m64 Load8(const uint8_t* p) {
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

// The selector's constants in registers, loaded once per run.
struct Constants {
  __m64 bias[3];  // bias plus dither of this row's pattern, lanes even/odd/even/odd
  __m64 down[4];  // red, green, blue: 12-bit value to field width; alpha from 8 bits
  __m64 up[4];    // field positions
  bool low_red;   // 32-bit outputs: red in the low byte

  Constants(const ConverterState& state, int dither_row) {
    for (int f = 0; f < 3; ++f) std::memcpy(&bias[f], state.mmx_bias[dither_row][f], 8);
    for (int f = 0; f < 4; ++f) {
      down[f] = _mm_cvtsi32_si64(state.mmx_down[f]);
      up[f] = _mm_cvtsi32_si64(state.mmx_up[f]);
    }
    low_red = state.layout.red.position == 0;
  }
};

// 12-bit colour components (0-4095) of eight pixels, two halves of four lanes each.
struct Components {
  __m64 value[3][2];  // red, green, blue
};

// The chroma terms are worked out once per pixel pair and then given to both pixels.
// Adding the bias and dither to the chroma term before the luma term gives the same
// result as adding them to Y1 + term in one saturating step: Y1 is never negative and
// term + bias never goes below zero, so both orders saturate exactly when the exact
// sum passes 32767.
[[gnu::always_inline]] inline Components ConvertColours(const Constants& k, const Block& b) {
  const __m64 zero = _mm_setzero_si64();
  const __m64 luma_scale = _mm_set1_pi16(19081);
  const __m64 chroma_scale = _mm_set1_pi16(26640);
  const __m64 floor = _mm_set1_pi16(28672);
  const __m64 cr = _mm_unpacklo_pi8(Load4(b.cr), zero);
  const __m64 cb = _mm_unpacklo_pi8(Load4(b.cb), zero);
  const __m64 b1 = _mm_mulhi_pi16(_mm_slli_pi16(cb, 4), chroma_scale);
  const __m64 r1 = _mm_mulhi_pi16(_mm_slli_pi16(cr, 5), chroma_scale);
  const __m64 pair_terms[3] = {
      _mm_add_pi16(r1, r1),
      _mm_sub_pi16(zero, _mm_add_pi16(b1, r1)),
      _mm_add_pi16(b1, _mm_slli_pi16(b1, 2)),
  };
  const __m64 y8 = Load8(b.luma);
  Components out;
  for (int half = 0; half < 2; ++half) {
    const __m64 y = half ? _mm_unpackhi_pi8(y8, zero) : _mm_unpacklo_pi8(y8, zero);
    const __m64 y1 = _mm_mulhi_pi16(_mm_slli_pi16(y, 6), luma_scale);
    for (int f = 0; f < 3; ++f) {
      const __m64 term = half ? _mm_unpackhi_pi16(pair_terms[f], pair_terms[f])
                              : _mm_unpacklo_pi16(pair_terms[f], pair_terms[f]);
      const __m64 chroma = _mm_adds_pi16(term, k.bias[f]);
      out.value[f][half] = _mm_subs_pu16(_mm_adds_pi16(y1, chroma), floor);
    }
  }
  return out;
}

[[gnu::always_inline]] inline __m64 Bytes(const Components& c, int field) {
  return _mm_packs_pu16(_mm_srli_pi16(c.value[field][0], 4), _mm_srli_pi16(c.value[field][1], 4));
}

template <bool Alpha>
struct Rgb32 {
  static constexpr int kBytes = 4;
  [[gnu::always_inline]] static void Eight(const Constants& k, const Block& b, uint8_t* out) {
    const Components c = ConvertColours(k, b);
    const __m64 red = Bytes(c, 0), green = Bytes(c, 1), blue = Bytes(c, 2);
    const __m64 low = k.low_red ? red : blue;
    const __m64 high = k.low_red ? blue : red;
    const __m64 alpha = Alpha ? Load8(b.alpha) : _mm_setzero_si64();
    const __m64 low_green[2] = {_mm_unpacklo_pi8(low, green), _mm_unpackhi_pi8(low, green)};
    const __m64 high_alpha[2] = {_mm_unpacklo_pi8(high, alpha), _mm_unpackhi_pi8(high, alpha)};
    for (int half = 0; half < 2; ++half) {
      Store8(out + 16 * half, _mm_unpacklo_pi16(low_green[half], high_alpha[half]));
      Store8(out + 16 * half + 8, _mm_unpackhi_pi16(low_green[half], high_alpha[half]));
    }
  }
};

// Fields of up to 16 bits per pixel, four pixels in one register.
template <bool Alpha>
[[gnu::always_inline]] inline __m64 PackFields(const Constants& k, const Components& c,
                                               const Block& b, int half) {
  __m64 pixels = _mm_setzero_si64();
  for (int f = 0; f < 3; ++f) {
    pixels = _mm_or_si64(pixels, _mm_sll_pi16(_mm_srl_pi16(c.value[f][half], k.down[f]), k.up[f]));
  }
  if (Alpha) {
    const __m64 a8 = Load8(b.alpha);
    const __m64 zero = _mm_setzero_si64();
    const __m64 a = half ? _mm_unpackhi_pi8(a8, zero) : _mm_unpacklo_pi8(a8, zero);
    pixels = _mm_or_si64(pixels, _mm_sll_pi16(_mm_srl_pi16(a, k.down[3]), k.up[3]));
  }
  return pixels;
}

template <bool Alpha>
struct Rgb16 {
  static constexpr int kBytes = 2;
  [[gnu::always_inline]] static void Eight(const Constants& k, const Block& b, uint8_t* out) {
    const Components c = ConvertColours(k, b);
    Store8(out, PackFields<Alpha>(k, c, b, 0));
    Store8(out + 8, PackFields<Alpha>(k, c, b, 1));
  }
};

struct Palette8 {
  static constexpr int kBytes = 1;
  [[gnu::always_inline]] static void Eight(const Constants& k, const Block& b, uint8_t* out) {
    const Components c = ConvertColours(k, b);
    Store8(out, _mm_packs_pu16(PackFields<false>(k, c, b, 0), PackFields<false>(k, c, b, 1)));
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
  [[gnu::always_inline]] static void Eight(const Constants&, const Block& b, uint8_t* out) {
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
  [[gnu::always_inline]] static void Eight(const Constants&, const Block& b, uint8_t* out) {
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
void ConvertStaged(const Constants& k, Block& b, uint8_t*& dest, int lane, int count) {
  alignas(8) uint8_t luma[8] = {}, alpha[8] = {}, cr[4] = {}, cb[4] = {};
  alignas(8) uint8_t out[8 * Kernel::kBytes];
  const int pairs_touched = (lane + count + 1) / 2;
  std::memcpy(luma + lane, b.luma, static_cast<size_t>(count));
  if (b.alpha) std::memcpy(alpha + lane, b.alpha, static_cast<size_t>(count));
  std::memcpy(cr, b.cr, static_cast<size_t>(pairs_touched));
  std::memcpy(cb, b.cb, static_cast<size_t>(pairs_touched));
  Kernel::Eight(k, Block{luma, alpha, cr, cb}, out);
  std::memcpy(dest, out + lane * Kernel::kBytes, static_cast<size_t>(count * Kernel::kBytes));
  dest += count * Kernel::kBytes;
  b.Advance(count, (lane + count) / 2);  // a lone even pixel keeps its pair
}

template <class Kernel>
int ConvertRun(const ConverterState& state, ConvertContext& c, int n, int x) {
  const int left = LeftOutPixels(n, x);
  n -= left;
  const Constants k(state, c.dither_row);
  Block b{c.luma, c.alpha, c.cr, c.cb};
  uint8_t* dest = c.dest;
  if ((x & 1) && n > 0) {
    ConvertStaged<Kernel>(k, b, dest, 1, 1);
    --n;
  }
  for (; n >= 8; n -= 8) {
    Kernel::Eight(k, b, dest);
    dest += 8 * Kernel::kBytes;
    b.Advance(8, 4);
  }
  if (n > 0) ConvertStaged<Kernel>(k, b, dest, 0, n);
  c.dest = dest;
  c.luma = b.luma;
  c.alpha = b.alpha;
  c.cr = b.cr;
  c.cb = b.cb;
  return left;
}

}  // namespace

RunConverter MmxConverter(ConverterFamily family) {
  switch (family) {
    case ConverterFamily::kRgb32:
      return ConvertRun<Rgb32<false>>;
    case ConverterFamily::kRgb32Alpha:
      return ConvertRun<Rgb32<true>>;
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
