/*
 * Rebuilds one plane of 8x8 blocks, working down strips of 8 rows and across each strip from left
 * to right. The bundles are refilled at the start of each strip. Each block's type, taken from the
 * block-type bundle, decides how the destination block is made: copied from the reference,
 * enlarged, displaced with a residue or inverse DCT added, or built from runs, DCT coefficients,
 * one colour, a two-colour pattern or raw colours. Drawn blocks mark the changed-cell map. Skipped
 * blocks whose cell is still unmarked are counted as unchanged, and that count is returned with
 * the reader's position.
 */
#include "player/codec/plane_decoder.h"

#include "player/codec/block_ops.h"
#include "player/codec/coefficients.h"
#include "player/codec/idct.h"
#include "player/codec/quantiser_tables.h"
#include "player/codec/scan_tables.h"
#include "player/codec/video_kernels.h"

namespace vx {

namespace {

// Words at or past this offset lie wholly beyond the video data.
size_t EndLimit(const PlaneJob& job) {
  return job.data_size + 4;
}

class PlaneDecoder {
 public:
  PlaneDecoder(const PlaneJob& job, const BundleBuffers& buffers)
      : job_(job),
        reader_(job.data, job.data_size, job.start),
        last_bit_(reader_.LastBitBelow(EndLimit(job))) {
    // last_bit_ is initialised from reader_, which is only valid because reader_ is declared
    // before it.
    StartPlaneBundles(reader_, buffers, job.width, job.older_bitstream, EndLimit(job), &bundles_);
  }

  PlaneResult Run() {
    map_row_ = job_.map;
    for (y_ = 0; y_ < job_.height; y_ += 8) {
      RefillBundles(reader_, &bundles_);
      const ptrdiff_t row_offset = ptrdiff_t(y_) * job_.pitch;
      for (uint32_t x = 0; x < job_.width;) {
        x_ = x;
        destination_ = job_.destination + row_offset + x;
        reference_ = job_.reference + row_offset + x;
        // DecodeBlock returns 8, or 16 when a scaled block covers two block columns.
        x += DecodeBlock();
      }
      // With step 2 (chroma) each strip of blocks is its own map row. With step 1 a cell is two
      // strips high, so the row advances only after the lower strip: for example after y_ = 8 and
      // y_ = 24, but not after 0 or 16.
      if (map_row_ != nullptr && (job_.map_step == 2 || y_ % 16 == 8)) {
        map_row_ += job_.map_stride;
      }
    }
    return {reader_.position(), unchanged_};
  }

 private:
  // Rebuilds the block at (x_, y_) and returns how many columns it covered.
  uint32_t DecodeBlock() {
    Bundle& types = bundles_[kBlockTypes];
    // Once the reader has passed the end, or no block types remain, the block is left as it was
    // and is not marked.
    if (reader_.Passed(last_bit_) || !types.has_value()) return 8;
    const uint8_t type = types.Take();
    if (job_.type_counts != nullptr) ++job_.type_counts[type & 15];
    switch (type) {
      case kSkip:
        kernels_.copy_block(destination_, job_.pitch, reference_, job_.pitch);
        // A skip counts as unchanged only if no earlier block has marked its cell, for example the
        // other block of a 2x2 luma cell.
        if (map_row_ == nullptr || *MapCell(0) == 0) ++unchanged_;
        return 8;
      case kScaled:
        return DecodeScaled();
      case kMotion:
      case kResidue:
      case kInter:
        DecodeDisplaced(type);
        break;
      case kRun:
        BuildRun();
        kernels_.copy_block(destination_, job_.pitch, run_block_, 8);
        break;
      case kIntra:
        BuildIntra(destination_, job_.pitch);
        break;
      case kFill:
        kernels_.fill_block(destination_, job_.pitch, bundles_[kColours].Take());
        break;
      case kPattern:
        BuildPattern(destination_, job_.pitch);
        break;
      case kRaw:
        BuildRaw(destination_, job_.pitch);
        break;
      default:  // 10-15 draw nothing
        return 8;
    }
    Mark(0);
    return 8;
  }

  // The map cell of the block `column_offset` columns right of this one.
  uint8_t* MapCell(uint32_t column_offset) const {
    // Worked number: with step 1, block columns 0 and 1 give cell 0 and column 2 gives cell 1;
    // with step 2, block column k gives cell k.
    return map_row_ + (x_ + column_offset) / 8 * job_.map_step / 2;
  }
  void Mark(uint32_t column_offset) {
    if (map_row_ != nullptr) *MapCell(column_offset) = 1;
  }

  uint32_t DecodeScaled() {
    // With fewer than 16 columns left, nothing is drawn or marked, and only 8 columns are
    // consumed.
    if (job_.width - x_ < 16) return 8;
    if (y_ % 16 == 0) {
      Bundle& sub_types = bundles_[kSubBlockTypes];
      if (sub_types.has_value()) {
        // The sub-type is taken before the height check, so a scaled block in a too-short last
        // pair still uses up its sub-type but draws nothing and covers only 8 columns.
        const uint8_t sub_type = sub_types.Take();
        if (job_.height - y_ < 16) return 8;
        BuildScaled(sub_type);
      }
    }
    // Drawn from the row above in the lower row of a pair.
    Mark(0);
    Mark(8);
    return 16;
  }

  void BuildScaled(uint8_t sub_type) {
    uint8_t block[64];
    // RUN builds into run_block_; every other sub-type builds into the local block.
    const uint8_t* half = block;
    switch (sub_type) {
      case kRun:
        BuildRun();
        half = run_block_;
        break;
      case kIntra:
        BuildIntra(block, 8);
        break;
      case kFill:
        kernels_.fill_block(block, 8, bundles_[kColours].Take());
        break;
      case kPattern:
        BuildPattern(block, 8);
        break;
      case kRaw:
        BuildRaw(block, 8);
        break;
      default:
        // An unknown sub-type draws nothing, but DecodeScaled still marks both cells.
        return;
    }
    kernels_.enlarge_block(destination_, job_.pitch, half);
  }

  // MOTION, RESIDUE and INTER: a displaced block of the reference, plus a residue
  // or an inverse DCT. A source outside the reference plane ends the block.
  void DecodeDisplaced(uint8_t type) {
    int dx, dy;
    bundles_.TakeMotion(&dx, &dy);
    const ptrdiff_t offset = (ptrdiff_t(y_) + dy) * job_.pitch + ptrdiff_t(x_) + dx;
    const ptrdiff_t last = ptrdiff_t(job_.height - 8) * job_.pitch + ptrdiff_t(job_.width - 8);
    // Only the linear offset of the source's top-left sample is checked, against the top-left of
    // the last block. For example, a 64x32 plane with pitch 64 gives last = 24 * 64 + 56 = 1592.
    // On this early return the destination is untouched, but DecodeBlock still marks the cell.
    if (offset < 0 || offset > last) return;
    const uint8_t* in = job_.reference + offset;
    if (type == kMotion) {
      // The copy reads all of its source first, so in place it may overlap its output.
      kernels_.copy_block(destination_, job_.pitch, in, job_.pitch);
      return;
    }
    uint8_t source[64];
    // The source is copied to a local 8-pitch block first, so the residue or samples are added
    // without writing into the reference, which may be the destination.
    kernels_.copy_block(source, 8, in, job_.pitch);
    if (type == kResidue) {
      const unsigned budget = reader_.Read(7);
      uint8_t residue[64];
      ReadResidue(reader_, budget, residue);
      kernels_.add_residue(source, residue);
    } else if (type == kInter) {
      coefficients_[0] = bundles_[kInterBlockDc].TakeWord();
      // The DC comes from the bundle and the remaining coefficients from the stream. The 4-bit
      // quantiser index follows them in the stream.
      ReadDctCoefficients(reader_, coefficients_);
      kernels_.inverse_dct(coefficients_, InterQuantiser(reader_.Read(4)), samples_);
      kernels_.add_samples(source, samples_);
    }
    kernels_.copy_block(destination_, job_.pitch, source, 8);
  }

  void BuildRun() {
    const uint8_t* path = kRunScanPaths[reader_.Read(4)];
    Bundle& runs = bundles_[kRuns];
    Bundle& colours = bundles_[kColours];
    unsigned remaining = 64;
    unsigned i = 0;
    while (remaining > 1) {
      // Each run covers the bundle value plus 1 positions. A set bit fills the whole run with one
      // colour, a clear bit takes one colour per position. Worked number: runs of 30 and 33 leave
      // 1 position, which the path's last entry receives.
      const unsigned length = runs.Take() + 1u;
      // A run longer than what remains ends the block. Positions not yet written keep whatever
      // earlier RUN blocks left in run_block_.
      if (length > remaining) break;
      if (reader_.Read(1)) {
        const uint8_t colour = colours.Take();
        for (unsigned end = i + length; i < end; ++i) run_block_[path[i]] = colour;
      } else {
        for (unsigned end = i + length; i < end; ++i) run_block_[path[i]] = colours.Take();
      }
      remaining -= length;
    }
    if (remaining == 1) run_block_[path[63]] = colours.Take();
  }

  void BuildIntra(uint8_t* out, ptrdiff_t pitch) {
    coefficients_[0] = bundles_[kIntraBlockDc].TakeWord();
    ReadDctCoefficients(reader_, coefficients_);
    // The quantiser index is read only after the coefficients, matching the stream order.
    kernels_.inverse_dct(coefficients_, IntraQuantiser(reader_.Read(4)), samples_);
    kernels_.put_samples(out, pitch, samples_);
  }

  void BuildPattern(uint8_t* out, ptrdiff_t pitch) {
    Bundle& colours = bundles_[kColours];
    const uint8_t colour0 = colours.Take();
    const uint8_t colour1 = colours.Take();
    Bundle& patterns = bundles_[kPatterns];
    uint8_t rows[8];
    // Eight bytes are taken from the pattern bundle, one for each entry of rows, in order.
    for (uint8_t& bits : rows) bits = patterns.Take();
    PatternBlock(out, pitch, colour0, colour1, rows);
  }

  void BuildRaw(uint8_t* out, ptrdiff_t pitch) {
    Bundle& colours = bundles_[kColours];
    for (int row = 0; row < 8; ++row) {
      // Sixty-four colours are taken in raster order.
      for (int column = 0; column < 8; ++column) out[row * pitch + column] = colours.Take();
    }
  }

  const PlaneJob& job_;
  const VideoKernels& kernels_ = CurrentVideoKernels();
  BitReader reader_;
  const ptrdiff_t last_bit_;  // no block starts once the word at the end limit is loaded
  PlaneBundles bundles_;
  uint32_t x_ = 0;
  uint32_t y_ = 0;
  uint8_t* destination_ = nullptr;
  const uint8_t* reference_ = nullptr;
  uint8_t* map_row_ = nullptr;
  uint32_t unchanged_ = 0;
  // Kept across blocks and only written by BuildRun, so unwritten positions hold earlier RUN
  // values.
  uint8_t run_block_[64] = {};
  int16_t coefficients_[64] = {};
  int32_t samples_[64] = {};
};

}  // namespace

PlaneResult DecodePlane(const PlaneJob& job, const BundleBuffers& buffers) {
  // A fresh decoder per call, so no position, counter or run state carries from one plane to the
  // next.
  return PlaneDecoder(job, buffers).Run();
}

}  // namespace vx
