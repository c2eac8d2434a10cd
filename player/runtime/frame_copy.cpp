#include "player/runtime/frame_copy.h"

#include <algorithm>
#include <cstring>

#include "player/codec/convert_planar.h"
#include "player/codec/pixel_format.h"

namespace vx {
namespace {

constexpr uint32_t kMovieCopyBits = kCopyScalingMask | kCopyGrayscale | kCopyChromaSwapped;
constexpr int kCellSize = 16;
constexpr int kWholeCopyLevel = 75;  // change level from which every row is copied
constexpr int kNeutralChromaLength = 256;
constexpr uint8_t kNeutral = 128;

// A row of neutral chroma that grayscale copies read instead of the chroma planes.
struct NeutralChroma {
  uint8_t samples[kNeutralChromaLength];
  NeutralChroma() { std::memset(samples, kNeutral, sizeof samples); }
};
const uint8_t* NeutralRow() {
  static const NeutralChroma row;
  return row.samples;
}

struct SourceRect {
  int x0, y0, x1, y1;
};

struct Plane {
  const uint8_t* samples;
  int32_t pitch;
  const uint8_t* Row(int row) const { return samples ? samples + row * pitch : nullptr; }
};

// Everything the row loop needs, fixed for one copy.
struct CopyJob {
  const ConverterState& state;
  const CopyDestination& dest;
  Plane luma, cr, cb, alpha;
  bool grayscale;
  uint8_t* row_buffer;
};

// Display row of a source row, and the buffer address of a display row (null when the
// row lies outside the buffer).
int DisplayRow(uint32_t mode, int source_row) {
  const bool doubled_height = mode == 1 || mode == 2 || mode == 4 || mode == 5;
  return doubled_height ? 2 * source_row : source_row;
}

uint8_t* BufferRow(const CopyDestination& dest, int display_row) {
  if (display_row < 0 || display_row >= dest.height) return nullptr;
  const int buffer_row = dest.pitch >= 0 ? display_row : dest.height - 1 - display_row;
  return dest.pixels + static_cast<ptrdiff_t>(buffer_row) * std::abs(dest.pitch);
}

// Converts pixels [x, x + n) of one source row to `out`, in chunks that fit the row
// buffer (and the neutral chroma row), then writes the second row of doubled heights.
void ConvertSpan(const CopyJob& job, ConvertContext context, uint8_t* out, int x, int n,
                 uint8_t* second_out) {
  const ConverterState& state = job.state;
  if (second_out && !state.uses_row_buffer) ConvertSpan(job, context, second_out, x, n, nullptr);
  int limit = state.uses_row_buffer ? kRowBufferBytes >> state.row_buffer_shift : n;
  if (job.grayscale) limit = std::min(limit, kNeutralChromaLength);
  while (n > 0) {
    const int chunk = std::min(n, limit);
    if (job.grayscale) context.cr = context.cb = NeutralRow();
    context.dest = state.uses_row_buffer ? job.row_buffer : out;
    if (state.convert_run(state, context, chunk, x))
      state.convert_run(state, context, 1, x + chunk - 1);
    const ptrdiff_t written = static_cast<ptrdiff_t>(chunk) * state.bytes_per_pixel;
    if (state.uses_row_buffer) {
      state.write_row(job.row_buffer, out, chunk);
      if (second_out) state.write_row(job.row_buffer, second_out, chunk);
    }
    out += written;
    if (second_out) second_out += written;
    x += chunk;
    n -= chunk;
  }
}

// Planar destination: the chroma planes follow the luma plane (Cr, then Cb), each with
// half the pitch and half the height, written bottom-up when the pitch is negative.
void CopyPlanarChroma(const CopyJob& job, int source_row, int display_row, int x, int n) {
  const CopyDestination& dest = job.dest;
  const int chroma_rows = dest.height / 2;
  const int chroma_row = display_row / 2;
  if (chroma_row >= chroma_rows) return;  // an odd last row has no chroma row
  const ptrdiff_t chroma_pitch = std::abs(dest.pitch) / 2;
  const int buffer_row = dest.pitch >= 0 ? chroma_row : chroma_rows - 1 - chroma_row;
  uint8_t* cr_plane = dest.pixels + std::abs(dest.pitch) * dest.height;
  uint8_t* cb_plane = cr_plane + chroma_rows * chroma_pitch;
  const int shift = job.state.width_doubled ? 1 : 0;
  // Destination chroma columns of source columns [x, x + n).
  const int first = shift ? x : x >> 1;
  const int end = std::min<ptrdiff_t>(shift ? x + n : ((x + n - 1) >> 1) + 1, chroma_pitch);
  if (end <= first) return;
  const ptrdiff_t offset = buffer_row * chroma_pitch + first;
  const Plane* planes[2] = {&job.cr, &job.cb};
  uint8_t* targets[2] = {cr_plane + offset, cb_plane + offset};
  for (int i = 0; i < 2; ++i) {
    if (job.grayscale) {
      std::memset(targets[i], kNeutral, static_cast<size_t>(end - first));
    } else {
      const uint8_t* source = planes[i]->Row(source_row / 2) + (x >> 1);
      CopySamples(source, targets[i], end - first, x & shift, shift);
    }
  }
}

void CopyRun(const CopyJob& job, int source_row, int display_row, int dither_row, int x, int n,
             bool first_row) {
  uint8_t* out = BufferRow(job.dest, display_row);
  if (!out) return;
  const ConverterState& state = job.state;
  const ptrdiff_t out_offset = static_cast<ptrdiff_t>(x) * state.bytes_per_pixel;
  uint8_t* second = nullptr;
  if (state.rows_written_twice) {
    second = BufferRow(job.dest, display_row + 1);
    if (second) second += out_offset;
  }
  ConvertContext context;
  context.luma = job.luma.Row(source_row) + x;
  if (!job.grayscale) {
    context.cr = job.cr.Row(source_row / 2) + x / 2;
    context.cb = job.cb.Row(source_row / 2) + x / 2;
  }
  context.alpha = job.alpha.samples ? job.alpha.Row(source_row) + x : nullptr;
  context.dither_row = dither_row;
  ConvertSpan(job, context, out + out_offset, x, n, second);
  if (state.planar && (display_row % 2 == 0 || first_row)) {
    CopyPlanarChroma(job, source_row, display_row, x, n);
  }
}

// Runs of changed cells in the row's band, clipped to the source rectangle.
template <class Visit>
void ForEachChangedRun(const ChangedCellMap& map, const SourceRect& source, int row, Visit visit) {
  const uint8_t* cells = map.cells + static_cast<ptrdiff_t>(row / kCellSize) * map.stride;
  const int last_cell = (source.x1 - 1) / kCellSize;
  for (int cell = source.x0 / kCellSize; cell <= last_cell;) {
    if (!cells[cell]) {
      ++cell;
      continue;
    }
    const int first_cell = cell;
    while (cell <= last_cell && cells[cell]) ++cell;
    const int x0 = std::max(first_cell * kCellSize, source.x0);
    const int x1 = std::min(cell * kCellSize, source.x1);
    visit(x0, x1 - x0);
  }
}

SourceRect MapArea(const CopyArea& area, DisplaySize display, uint32_t width, uint32_t height) {
  const int64_t x0 = std::max(area.x, 0), y0 = std::max(area.y, 0);
  const int64_t x1 = std::min<int64_t>(int64_t{area.x} + area.width, display.width);
  const int64_t y1 = std::min<int64_t>(int64_t{area.y} + area.height, display.height);
  if (x1 <= x0 || y1 <= y0) return {0, 0, 0, 0};
  return {
      static_cast<int>(x0 * width / display.width), static_cast<int>(y0 * height / display.height),
      static_cast<int>(x1 * width / display.width), static_cast<int>(y1 * height / display.height)};
}

Plane PlaneOf(const Picture& picture, int index) {
  return {picture.planes[index].samples, picture.planes[index].pitch};
}

}  // namespace

DisplaySize ScaledDisplaySize(uint32_t frame_width, uint32_t frame_height, uint32_t mode) {
  const bool doubled_height = mode == 1 || mode == 2 || mode == 4 || mode == 5;
  return {WidthDoubled(mode) ? 2 * frame_width : frame_width,
          doubled_height ? 2 * frame_height : frame_height};
}

bool CopyFrameToBuffer(FrameCopySource& source, const CopyDestination& dest, const CopyArea& area,
                       uint32_t copy_flags) {
  const FrameBufferSet* frames = source.frames;
  if (!frames || !dest.pixels) return false;
  const Picture& picture = frames->pictures[frames->current_picture & 1];
  if (!picture.planes[kLumaPlane].samples) return false;
  uint32_t flags = copy_flags | (source.movie_flags & kMovieCopyBits);
  const uint32_t mode = ScalingMode(flags);
  const uint32_t width = std::min(source.frame_width, frames->luma_width);
  const uint32_t height = std::min(source.frame_height, frames->luma_height);
  const DisplaySize display = ScaledDisplaySize(width, height, mode);
  if (display.width == 0 || display.height == 0) return false;
  const SourceRect rect = MapArea(area, display, width, height);
  if (rect.x1 <= rect.x0 || rect.y1 <= rect.y0) return false;

  const bool has_alpha = picture.planes[kAlphaPlane].wanted && picture.planes[kAlphaPlane].samples;
  if (!has_alpha) flags &= ~kCopyShowAlpha;
  ConverterState& state = SharedConverterState();
  if (!SelectConverter(state, flags, has_alpha)) return false;

  const bool chroma_swapped = flags & kCopyChromaSwapped;
  Plane luma = PlaneOf(picture, kLumaPlane), alpha = PlaneOf(picture, kAlphaPlane);
  if (!has_alpha) alpha = {nullptr, 0};
  if (flags & kCopyShowAlpha) std::swap(luma, alpha);
  const Plane cr = PlaneOf(picture, chroma_swapped ? kSecondChromaPlane : kFirstChromaPlane);
  const Plane cb = PlaneOf(picture, chroma_swapped ? kFirstChromaPlane : kSecondChromaPlane);
  // A picture without chroma planes shows as grayscale rather than reading nothing.
  const bool grayscale = (flags & kCopyGrayscale) || !cr.samples || !cb.samples;
  alignas(8) uint8_t row_buffer[kRowBufferBytes];
  const CopyJob job{state, dest, luma, cr, cb, alpha, grayscale, row_buffer};

  const bool partial = !(flags & kCopyWhole) && source.change_level < kWholeCopyLevel &&
                       source.changed && source.changed->cells;
  if (!partial) source.change_level = 100;
  // Mode 6 copies every second row; the dither pattern alternates per copied row and
  // starts from the parity of the first row.
  const int step = mode == 6 ? 2 : 1;
  const int rows = mode == 6 ? (rect.y1 - rect.y0) / 2 : rect.y1 - rect.y0;
  auto copy_row = [&](int i, int x, int n) {
    const int row = rect.y0 + i * step;
    CopyRun(job, row, DisplayRow(mode, row), (rect.y0 ^ i) & 1, x, n, i == 0);
  };
  if (!partial) {
    for (int i = 0; i < rows; ++i) copy_row(i, rect.x0, rect.x1 - rect.x0);
  }
  // The cells of a 16-row band are read once for all of its rows.
  for (int i = 0; partial && i < rows;) {
    const int band_end_row = (rect.y0 + i * step) / kCellSize * kCellSize + kCellSize;
    const int band_end = std::min(rows, (band_end_row - rect.y0 + step - 1) / step);
    ForEachChangedRun(*source.changed, rect, rect.y0 + i * step, [&](int x, int n) {
      for (int k = i; k < band_end; ++k) copy_row(k, x, n);
    });
    i = band_end;
  }
  EndConversion(state);
  return true;
}

}  // namespace vx
