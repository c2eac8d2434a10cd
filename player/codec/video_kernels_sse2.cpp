// SSE2 video kernels. SSE2 has no 32-bit multiply keeping the low half, so the inverse
// DCT puts its wrapping products together from 16-bit ones, as the MMX code does: exact
// for every input, wrap-around included, so no block needs the plain code.
// Compiled with -msse2: nothing here may be inlined into code the plain level runs.
#include <emmintrin.h>

#include "player/codec/idct_lanes.h"
#include "player/codec/video_kernel_list.h"

namespace vx {
namespace {

// The low 32 bits of a * b, b a word in each lane, put together from word products as
// video_kernels_mmx.cpp explains: exact for every a.
inline __m128i MulLowByWord(__m128i a, __m128i b_low_word, __m128i b_high_word) {
  const __m128i low = _mm_madd_epi16(_mm_and_si128(a, _mm_set1_epi32(0xFFFF)), b_low_word);
  const __m128i high = _mm_mullo_epi16(_mm_add_epi32(a, _mm_set1_epi32(0x8000)), b_high_word);
  return _mm_add_epi32(low, high);
}

inline __m128i MulShift(__m128i a, int16_t factor) {
  return _mm_srai_epi32(MulLowByWord(a, _mm_set1_epi32(factor & 0xFFFF),
                                     _mm_set1_epi32(int32_t(uint32_t(uint16_t(factor)) << 16))),
                        11);
}

// Four dequantised values: the low four coefficient words times four 32-bit factors,
// the factors split into words instead of the coefficients.
inline __m128i Dequantise(__m128i coefficients, __m128i factors) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i c_low = _mm_unpacklo_epi16(coefficients, zero);   // c in the low word
  const __m128i c_high = _mm_unpacklo_epi16(zero, coefficients);  // c in the high word
  const __m128i low = _mm_madd_epi16(c_low, _mm_and_si128(factors, _mm_set1_epi32(0xFFFF)));
  const __m128i high = _mm_mullo_epi16(c_high, _mm_add_epi32(factors, _mm_set1_epi32(0x8000)));
  return _mm_srai_epi32(_mm_add_epi32(low, high), 11);
}

inline __m128i Add(__m128i a, __m128i b) {
  return _mm_add_epi32(a, b);
}
inline __m128i Sub(__m128i a, __m128i b) {
  return _mm_sub_epi32(a, b);
}

// Four lanes for the transform of idct_lanes.h. A column without AC energy comes out as
// its DC value in every row, which is what the plain code's shortcut for such columns
// gives, so single lanes need no shortcut.
struct Sse2Lanes {
  using Vector = __m128i;
  static Vector Add(Vector a, Vector b) { return vx::Add(a, b); }
  static Vector Sub(Vector a, Vector b) { return vx::Sub(a, b); }
  static Vector MulShift(Vector a, int16_t factor) { return vx::MulShift(a, factor); }
};

void Transform(__m128i x[8]) {
  TransformLanes<Sse2Lanes>(x);
}

// Lanes whose x[1..7] are all zero transform to x[0] (see above): when every lane is
// such, spreading x[0] is the transform, and much cheaper. Flat and DC-only blocks,
// common in intra frames, take this path in both passes.
void TransformOrSpread(__m128i x[8]) {
  __m128i any = x[1];
  for (int k = 2; k < 8; ++k) any = _mm_or_si128(any, x[k]);
  if (_mm_movemask_epi8(_mm_cmpeq_epi32(any, _mm_setzero_si128())) != 0xFFFF) {
    Transform(x);
    return;
  }
  for (int k = 1; k < 8; ++k) x[k] = x[0];
}

void Transpose4(__m128i& r0, __m128i& r1, __m128i& r2, __m128i& r3) {
  const __m128i a = _mm_unpacklo_epi32(r0, r1), b = _mm_unpacklo_epi32(r2, r3);
  const __m128i c = _mm_unpackhi_epi32(r0, r1), d = _mm_unpackhi_epi32(r2, r3);
  r0 = _mm_unpacklo_epi64(a, b);
  r1 = _mm_unpackhi_epi64(a, b);
  r2 = _mm_unpacklo_epi64(c, d);
  r3 = _mm_unpackhi_epi64(c, d);
}

// left[r] and right[r] hold columns 0-3 and 4-7 of row r. Rows `first`..`first + 3`
// become, as x[k] = column k of those four rows, one set of lanes for the row pass.
void TransposeQuarterRows(__m128i left[8], __m128i right[8], int first, __m128i x[8]) {
  for (int k = 0; k < 4; ++k) {
    x[k] = left[first + k];
    x[4 + k] = right[first + k];
  }
  Transpose4(x[0], x[1], x[2], x[3]);
  Transpose4(x[4], x[5], x[6], x[7]);
}

inline __m128i LowBytesOf(const int32_t* samples) {
  const __m128i mask = _mm_set1_epi32(0xFF);
  const __m128i a = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(samples)), mask);
  const __m128i b =
      _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + 4)), mask);
  const __m128i c =
      _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + 8)), mask);
  const __m128i d =
      _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + 12)), mask);
  return _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d));
}

inline void StoreRow(uint8_t* out, __m128i row) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), row);
}

inline __m128i LoadRow(const uint8_t* in) {
  return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in));
}

}  // namespace

void InverseDctSse2(const int16_t coefficients[64], const int32_t factors[64],
                    int32_t samples[64]) {
  __m128i left[8], right[8];
  for (int row = 0; row < 8; ++row) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coefficients + 8 * row));
    const __m128i* f = reinterpret_cast<const __m128i*>(factors + 8 * row);
    left[row] = Dequantise(c, _mm_loadu_si128(f));
    right[row] = Dequantise(_mm_srli_si128(c, 8), _mm_loadu_si128(f + 1));
  }
  TransformOrSpread(left);
  TransformOrSpread(right);
  const __m128i bias = _mm_set1_epi32(127);
  for (int first = 0; first < 8; first += 4) {
    __m128i x[8];
    TransposeQuarterRows(left, right, first, x);
    TransformOrSpread(x);
    for (__m128i& value : x) value = _mm_srai_epi32(Add(value, bias), 8);
    Transpose4(x[0], x[1], x[2], x[3]);
    Transpose4(x[4], x[5], x[6], x[7]);
    for (int k = 0; k < 4; ++k) {
      __m128i* out = reinterpret_cast<__m128i*>(samples + 8 * (first + k));
      _mm_storeu_si128(out, x[k]);
      _mm_storeu_si128(out + 1, x[4 + k]);
    }
  }
}

void PutSamplesSse2(uint8_t* out, ptrdiff_t pitch, const int32_t samples[64]) {
  for (int row = 0; row < 8; row += 2) {
    const __m128i bytes = LowBytesOf(samples + 8 * row);
    StoreRow(out + row * pitch, bytes);
    StoreRow(out + (row + 1) * pitch, _mm_srli_si128(bytes, 8));
  }
}

void AddSamplesSse2(uint8_t block[64], const int32_t samples[64]) {
  for (int k = 0; k < 64; k += 16) {
    __m128i* b = reinterpret_cast<__m128i*>(block + k);
    _mm_storeu_si128(b, _mm_add_epi8(_mm_loadu_si128(b), LowBytesOf(samples + k)));
  }
}

void AddResidueSse2(uint8_t block[64], const uint8_t residue[64]) {
  for (int k = 0; k < 64; k += 16) {
    __m128i* b = reinterpret_cast<__m128i*>(block + k);
    const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(residue + k));
    _mm_storeu_si128(b, _mm_add_epi8(_mm_loadu_si128(b), r));
  }
}

void FillBlockSse2(uint8_t* out, ptrdiff_t pitch, uint8_t value) {
  const __m128i row = _mm_set1_epi8(char(value));
  for (int r = 0; r < 8; ++r) StoreRow(out + r * pitch, row);
}

void CopyBlockSse2(uint8_t* out, ptrdiff_t out_pitch, const uint8_t* in, ptrdiff_t in_pitch) {
  __m128i rows[8];
  for (int r = 0; r < 8; ++r) rows[r] = LoadRow(in + r * in_pitch);
  for (int r = 0; r < 8; ++r) StoreRow(out + r * out_pitch, rows[r]);
}

void EnlargeBlockSse2(uint8_t* out, ptrdiff_t pitch, const uint8_t block[64]) {
  for (int row = 0; row < 8; ++row) {
    const __m128i samples = LoadRow(block + 8 * row);
    const __m128i doubled = _mm_unpacklo_epi8(samples, samples);
    uint8_t* line = out + 2 * row * pitch;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(line), doubled);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(line + pitch), doubled);
  }
}

}  // namespace vx
