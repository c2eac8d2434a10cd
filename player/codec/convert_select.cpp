// Converter selection: thirteen acceptors tried in a fixed order, MMX ones first.
#include "player/codec/convert_kernels.h"
#include "player/codec/cpu_features.h"

namespace vx {
namespace {

// Each format code's red, green, blue and alpha fields, each pair read as position then width:
// code 10 puts red at bit 11 five bits wide, green at bit 5 six wide, blue at bit 0. An empty
// entry means no field.
constexpr FieldLayout kLayouts[kPixelFormatCount] = {
    {{0, 3}, {3, 3}, {6, 2}, {}},        // 0 palette 3-3-2
    {{16, 8}, {8, 8}, {0, 8}, {}},       // 1
    {{0, 8}, {8, 8}, {16, 8}, {}},       // 2
    {{16, 8}, {8, 8}, {0, 8}, {}},       // 3
    {{0, 8}, {8, 8}, {16, 8}, {}},       // 4
    {{16, 8}, {8, 8}, {0, 8}, {24, 8}},  // 5
    {{0, 8}, {8, 8}, {16, 8}, {24, 8}},  // 6
    {{8, 4}, {4, 4}, {0, 4}, {12, 4}},   // 7
    {{10, 5}, {5, 5}, {0, 5}, {15, 1}},  // 8
    {{10, 5}, {5, 5}, {0, 5}, {}},       // 9
    {{11, 5}, {5, 6}, {0, 5}, {}},       // 10
    {{11, 6}, {6, 5}, {0, 5}, {}},       // 11: runs past bit 15, as displays never use it
    {{10, 6}, {4, 6}, {0, 4}, {}},       // 12
    {},
    {},
    {},  // packed and planar YUV carry no fields
};

// Mask with bits first to last set, both ends included: Codes(7, 12) is 0x1FFF with the low 0x7F
// cleared, bits 7 to 12.
constexpr uint32_t Codes(uint32_t first, uint32_t last) {
  return ((2u << last) - 1) & ~((1u << first) - 1);
}

// One candidate converter: the format codes it takes and whether it needs MMX or an alpha source.
struct Acceptor {
  bool mmx;
  uint32_t codes;  // bit per accepted format code
  bool needs_alpha;
};

// SelectConverter takes the first match, so order matters: each alpha entry precedes the entry for
// the same codes without alpha, and MMX entries precede plain ones. Only the plain list takes code
// 15, so planar output never runs MMX code.
constexpr Acceptor kAcceptors[] = {
    {true, Codes(5, 6), true},    {true, Codes(1, 6), false},    {true, Codes(7, 8), true},
    {true, Codes(7, 12), false},  {true, Codes(13, 14), false},  {true, Codes(0, 0), false},
    {false, Codes(5, 6), true},   {false, Codes(1, 6), false},   {false, Codes(7, 8), true},
    {false, Codes(7, 12), false}, {false, Codes(13, 14), false}, {false, Codes(15, 15), false},
    {false, Codes(0, 0), false},
};

// Relies on code order: codes after palette up to kAbgr32, the 24-bit ones included, use a 32-bit
// family, then come the 16-bit codes, then packed and planar YUV.
ConverterFamily FamilyFor(uint32_t code, bool alpha, bool doubled) {
  if (code == kPalette8) return ConverterFamily::kPalette8;
  if (code <= kAbgr32) return alpha ? ConverterFamily::kRgb32Alpha : ConverterFamily::kRgb32;
  if (code <= kRgb664) return alpha ? ConverterFamily::kRgb16Alpha : ConverterFamily::kRgb16;
  if (code == kYuy2) return doubled ? ConverterFamily::kYuy2Doubled : ConverterFamily::kYuy2;
  if (code == kUyvy) return doubled ? ConverterFamily::kUyvyDoubled : ConverterFamily::kUyvy;
  return ConverterFamily::kPlanar;
}

int Log2(int bytes) {
  return bytes == 4 ? 2 : bytes == 2 ? 1 : 0;
}

RowWriter DoublingWriter(int stored_bytes) {
  return stored_bytes == 4   ? WriteRowDoubled32
         : stored_bytes == 2 ? WriteRowDoubled16
                             : WriteRowDoubled8;
}

// Row buffer, writers and byte counts; width doubling of packed RGB goes through the
// row buffer, packed YUV doubles inside its converter and planar YUV in the frame copy.
void ApplyOutputShape(ConverterState& state, uint32_t code, uint32_t mode) {
  const bool doubled = WidthDoubled(mode);
  const int bytes = BytesPerPixel(code);
  state.width_doubled = doubled;
  state.rows_written_twice = RowsWrittenTwice(mode);
  state.planar = code == kYv12;
  // A doubled 24-bit destination, for instance, counts 6 bytes per source pixel.
  state.bytes_per_pixel = doubled ? 2 * bytes : bytes;
  state.uses_row_buffer = false;
  state.row_buffer_shift = 0;
  state.write_row = nullptr;
  if (bytes == 3) {
    state.uses_row_buffer = true;
    state.row_buffer_shift = 2;  // stored as 32-bit pixels
    state.write_row = doubled ? WriteRowPacked24Doubled : WriteRowPacked24;
  } else if (doubled && code < kYuy2) {
    // Doubled packed RGB is converted at single width into the row buffer, and the writer stores
    // every pixel twice.
    state.uses_row_buffer = true;
    state.row_buffer_shift = Log2(bytes);
    state.write_row = DoublingWriter(bytes);
  }
}

// Bias plus the 2 x 2 dither on the 12-bit scale for the 16-bit and 8-bit outputs (the
// 24- and 32-bit converters are undithered and carry their biases as constants).
void PrepareMmxConstants(ConverterState& state) {
  const PixelField fields[4] = {state.layout.red, state.layout.green, state.layout.blue,
                                state.layout.alpha};
  for (int f = 0; f < 3; ++f) {
    // Shift from a 12-bit component to the field width, and a dither step of one lost unit: a
    // 6-bit green gives d = 6 and q = 64, so offsets 0, 32, 16 and 48.
    const int d = 12 - fields[f].width;
    const int q = 1 << d;
    const int offsets[2][2] = {{0, q / 2}, {q / 4, 3 * q / 4}};
    for (int row = 0; row < 2; ++row) {
      for (int parity = 0; parity < 2; ++parity) {
        for (int16_t& lane : state.mmx_bias[row][parity][f]) {
          lane = static_cast<int16_t>(kMmxBias[f] + offsets[row][parity]);
        }
      }
    }
    state.mmx_down[f] = static_cast<uint64_t>(d);
    state.mmx_up[f] = fields[f].position;
  }
  // Alpha samples are 8-bit, not 12-bit; a cleared alpha of width 0 shifts down by the full 8
  // bits.
  state.mmx_down[3] = static_cast<uint64_t>(8 - fields[3].width);
  state.mmx_up[3] = fields[3].position;
}

// A code outside the acceptor's mask fails the bit test.
bool Accepts(const Acceptor& acceptor, uint32_t code, bool has_alpha, bool has_mmx) {
  if (acceptor.mmx && !has_mmx) return false;
  if (acceptor.needs_alpha && !has_alpha) return false;
  return (acceptor.codes >> code) & 1;
}

}  // namespace

// Also depends on code order: palette and planar take one byte, codes up to kBgr24 three, up to
// kAbgr32 four, all later ones two.
int BytesPerPixel(PixelFormatCode code) {
  if (code == kPalette8 || code == kYv12) return 1;
  if (code <= kBgr24) return 3;
  if (code <= kAbgr32) return 4;
  return 2;
}

ConverterState& SharedConverterState() {
  static ConverterState state;
  return state;
}

// Leaves convert_run null and returns false when no acceptor takes the code; state.mmx tells
// EndConversion whether to issue _mm_empty.
bool SelectConverter(ConverterState& state, uint32_t copy_flags, bool has_alpha) {
  const bool has_mmx = CpuFeatures() & kCpuMmx;
  const uint32_t code = copy_flags & kCopyFormatMask;
  const uint32_t mode = ScalingMode(copy_flags);
  state.convert_run = nullptr;
  for (const Acceptor& acceptor : kAcceptors) {
    if (!Accepts(acceptor, code, has_alpha, has_mmx)) continue;
    // Only codes with an acceptor bit get here, so the index stays within kLayouts.
    state.layout = kLayouts[code];
    // An unused alpha field is cleared, so neither tables nor MMX constants carry alpha bits.
    if (!acceptor.needs_alpha) state.layout.alpha = {};
    ApplyOutputShape(state, code, mode);
    const ConverterFamily family = FamilyFor(code, acceptor.needs_alpha, state.width_doubled);
    state.mmx = acceptor.mmx;
    if (acceptor.mmx) {
      PrepareMmxConstants(state);
      state.convert_run = MmxConverter(family);
    } else {
      const bool has_fields = code < kYuy2;
      // Tables are rebuilt only when none exist or the layout, alpha included, differs from the
      // one they were built for; YUV codes need none.
      if (has_fields && (!state.tables_ready || state.table_layout != state.layout)) {
        BuildPlainTables(state);
      }
      state.convert_run = PlainConverter(family);
    }
    return true;
  }
  return false;
}

}  // namespace vx
