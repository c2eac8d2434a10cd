// MMX video kernels. MMX multiplies only 16-bit words, so the inverse DCT's 32-bit
// wrapping products are put together from words: with a = h * 65536 + l, l taken as a
// signed word and h = (a + 0x8000) >> 16, a * b = l * b + ((h * b) mod 65536) * 65536
// (mod 2^32), where l * b is exact in pmaddwd when b is a word too (the quantiser
// factor's low word is split the same way). So every input gives the plain results.
// Compiled with -mmmx: nothing here may be inlined into code the plain level runs;
// every kernel ends with emms so that x87 code after it works.
#include <mmintrin.h>

#include <cstring>

#include "player/codec/idct_lanes.h"
#include "player/codec/video_kernel_list.h"

namespace vx {
namespace {

inline __m64 Add(__m64 a, __m64 b) {
  return _mm_add_pi32(a, b);
}
inline __m64 Sub(__m64 a, __m64 b) {
  return _mm_sub_pi32(a, b);
}

// The low 32 bits of a * b, b a word in each lane: the low word of a times b plus the
// high word (rounded by a's low word's sign) times b, shifted up.
inline __m64 MulLowByWord(__m64 a, __m64 b_low_word, __m64 b_high_word) {
  const __m64 low = _mm_madd_pi16(_mm_and_si64(a, _mm_set1_pi32(0xFFFF)), b_low_word);
  const __m64 high = _mm_mullo_pi16(_mm_add_pi32(a, _mm_set1_pi32(0x8000)), b_high_word);
  return Add(low, high);
}

inline __m64 MulShift(__m64 a, int16_t factor) {
  return _mm_srai_pi32(MulLowByWord(a, _mm_set1_pi32(factor & 0xFFFF),
                                    _mm_set1_pi32(int32_t(uint32_t(uint16_t(factor)) << 16))),
                       11);
}

// The dequantised pair: the low two coefficient words, times two 32-bit factors.
inline __m64 Dequantise(__m64 coefficient_pair, __m64 factors) {
  const __m64 zero = _mm_setzero_si64();
  const __m64 c_low = _mm_unpacklo_pi16(coefficient_pair, zero);   // c in the low word
  const __m64 c_high = _mm_unpacklo_pi16(zero, coefficient_pair);  // c in the high word
  const __m64 low = _mm_madd_pi16(c_low, _mm_and_si64(factors, _mm_set1_pi32(0xFFFF)));
  const __m64 high = _mm_mullo_pi16(c_high, _mm_add_pi32(factors, _mm_set1_pi32(0x8000)));
  return _mm_srai_pi32(Add(low, high), 11);
}

// Two lanes for the transform of idct_lanes.h; see video_kernels_sse2.cpp on why columns
// without AC energy need no shortcut.
struct MmxLanes {
  using Vector = __m64;
  static Vector Add(Vector a, Vector b) { return vx::Add(a, b); }
  static Vector Sub(Vector a, Vector b) { return vx::Sub(a, b); }
  static Vector MulShift(Vector a, int16_t factor) { return vx::MulShift(a, factor); }
};

void Transform(__m64 x[8]) {
  TransformLanes<MmxLanes>(x);
}

// Lanes whose x[1..7] are all zero transform to x[0]: when both are such (flat and
// DC-only blocks), spreading x[0] is the transform, and much cheaper.
void TransformOrSpread(__m64 x[8]) {
  __m64 any = x[1];
  for (int k = 2; k < 8; ++k) any = _mm_or_si64(any, x[k]);
  // Packing saturates, so a lane that is not zero stays so.
  if (_mm_cvtsi64_si32(_mm_packs_pi32(any, any)) != 0) {
    Transform(x);
    return;
  }
  for (int k = 1; k < 8; ++k) x[k] = x[0];
}

// Blocks and sample arrays need not be 8-byte aligned.
inline __m64 Load(const void* p) {
  __m64 value;
  std::memcpy(&value, p, sizeof value);
  return value;
}
inline void Store(void* p, __m64 value) {
  std::memcpy(p, &value, sizeof value);
}

// The low bytes of eight samples.
inline __m64 LowBytesOf(const int32_t* samples) {
  const __m64 mask = _mm_set1_pi32(0xFF);
  const __m64 a = _mm_and_si64(Load(samples), mask);
  const __m64 b = _mm_and_si64(Load(samples + 2), mask);
  const __m64 c = _mm_and_si64(Load(samples + 4), mask);
  const __m64 d = _mm_and_si64(Load(samples + 6), mask);
  return _mm_packs_pu16(_mm_packs_pi32(a, b), _mm_packs_pi32(c, d));
}

}  // namespace

void InverseDctMmx(const int16_t coefficients[64], const int32_t factors[64], int32_t samples[64]) {
  // v[r * 4 + p]: columns 2p and 2p + 1 of row r.
  __m64 v[32];
  for (int k = 0; k < 64; k += 4) {
    const __m64 four = Load(coefficients + k);
    v[k / 2] = Dequantise(four, Load(factors + k));
    v[k / 2 + 1] = Dequantise(_mm_srli_si64(four, 32), Load(factors + k + 2));
  }
  for (int pair = 0; pair < 4; ++pair) {
    __m64 x[8];
    for (int k = 0; k < 8; ++k) x[k] = v[4 * k + pair];
    TransformOrSpread(x);
    for (int k = 0; k < 8; ++k) v[4 * k + pair] = x[k];
  }
  const __m64 bias = _mm_set1_pi32(127);
  for (int row = 0; row < 8; row += 2) {
    __m64* upper = v + 4 * row;
    __m64* lower = upper + 4;
    __m64 x[8];
    for (int pair = 0; pair < 4; ++pair) {
      x[2 * pair] = _mm_unpacklo_pi32(upper[pair], lower[pair]);
      x[2 * pair + 1] = _mm_unpackhi_pi32(upper[pair], lower[pair]);
    }
    TransformOrSpread(x);
    for (__m64& value : x) value = _mm_srai_pi32(Add(value, bias), 8);
    for (int pair = 0; pair < 4; ++pair) {
      upper[pair] = _mm_unpacklo_pi32(x[2 * pair], x[2 * pair + 1]);
      lower[pair] = _mm_unpackhi_pi32(x[2 * pair], x[2 * pair + 1]);
    }
  }
  for (int k = 0; k < 32; ++k) Store(samples + 2 * k, v[k]);
  _mm_empty();
}

void PutSamplesMmx(uint8_t* out, ptrdiff_t pitch, const int32_t samples[64]) {
  for (int row = 0; row < 8; ++row) Store(out + row * pitch, LowBytesOf(samples + 8 * row));
  _mm_empty();
}

void AddSamplesMmx(uint8_t block[64], const int32_t samples[64]) {
  for (int k = 0; k < 64; k += 8) {
    Store(block + k, _mm_add_pi8(Load(block + k), LowBytesOf(samples + k)));
  }
  _mm_empty();
}

void AddResidueMmx(uint8_t block[64], const uint8_t residue[64]) {
  for (int k = 0; k < 64; k += 8) Store(block + k, _mm_add_pi8(Load(block + k), Load(residue + k)));
  _mm_empty();
}

void FillBlockMmx(uint8_t* out, ptrdiff_t pitch, uint8_t value) {
  const __m64 row = _mm_set1_pi8(char(value));
  for (int r = 0; r < 8; ++r) Store(out + r * pitch, row);
  _mm_empty();
}

void CopyBlockMmx(uint8_t* out, ptrdiff_t out_pitch, const uint8_t* in, ptrdiff_t in_pitch) {
  __m64 rows[8];
  for (int r = 0; r < 8; ++r) rows[r] = Load(in + r * in_pitch);
  for (int r = 0; r < 8; ++r) Store(out + r * out_pitch, rows[r]);
  _mm_empty();
}

void EnlargeBlockMmx(uint8_t* out, ptrdiff_t pitch, const uint8_t block[64]) {
  for (int row = 0; row < 8; ++row) {
    const __m64 samples = Load(block + 8 * row);
    const __m64 left = _mm_unpacklo_pi8(samples, samples);
    const __m64 right = _mm_unpackhi_pi8(samples, samples);
    uint8_t* line = out + 2 * row * pitch;
    Store(line, left);
    Store(line + 8, right);
    Store(line + pitch, left);
    Store(line + pitch + 8, right);
  }
  _mm_empty();
}

}  // namespace vx
