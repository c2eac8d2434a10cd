// Writes the bit stream of one plane from a list of blocks given in decoding order
// (row of blocks after row of blocks, left to right), and keeps the picture that the
// blocks mean. Bundle values are gathered per row and sent as one batch per bundle
// whenever the reader's batch runs dry; inline fields follow the row's refills.
//
//   PlaneWriter plane(width, height);
//   plane.Draw(FillBlock{0x80});
//   plane.Motion(-1, 0);  ...
//   std::vector<uint8_t> bytes = plane.Finish();   // whole 32-bit words
//   plane.picture();                               // what a decoder must produce
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <variant>
#include <vector>

#include "player/codec/bundle.h"
#include "player/encoder/bit_writer.h"
#include "player/encoder/tree_writer.h"

namespace vx {

struct PlaneTrees {
  TreeCoder block_types;
  TreeCoder sub_block_types;
  TreeCoder colour_high[16];  // by colour context
  TreeCoder colours;
  TreeCoder patterns;
  TreeCoder x_offsets;
  TreeCoder y_offsets;
  TreeCoder runs;

  // The trees by their place in the stream's tree descriptions.
  static constexpr int kCount = 23;
  TreeCoder& at(int slot);
};

struct PlaneWriterOptions {
  bool single_value_batches = true;  // a batch of equal values in its one-value form
  bool joined_batches = true;        // one batch for the values of several rows alike
  bool type_repeats = true;          // repeat symbols in block-type batches
  bool older_colours = false;        // older bitstream: colours in sign form
  bool in_place = false;             // one picture: displaced blocks read the picture itself
  bool choose_trees = false;         // each tree picked from the symbols it will code
};

struct FillContent {
  uint8_t colour = 0;
};
struct RawContent {
  std::array<uint8_t, 64> colours{};
};
struct PatternContent {
  uint8_t colour0 = 0;
  uint8_t colour1 = 0;
  std::array<uint8_t, 8> rows{};  // bit k of row r: column k takes colour1
};
// Runs along a scan path, held in place (block contents are copied often while
// blocks are weighed, and must not allocate).
struct RunContent {
  struct Span {
    uint8_t length;  // 1-16 positions
    bool single;     // one colour for the whole run, else one per position
  };
  unsigned path = 0;
  // The spans cover at least 49 positions; a run that would pass them stops.
  std::array<Span, 64> spans{};
  unsigned span_count = 0;
  std::array<uint8_t, 64> colours{};  // the spans' colours in order
  unsigned colour_count = 0;
  uint8_t last_colour = 0;  // position 63 when the spans cover exactly 63

  // Appends a span: `colours` holds one colour when `single`, else `length` colours.
  void Add(unsigned length, bool single, const uint8_t* colours);
};
struct DctContent {
  int16_t dc = 0;
  std::array<int16_t, 64> coefficients{};  // raster order; position 0 is ignored
  unsigned quantiser = 0;
};
using BlockContent = std::variant<FillContent, RawContent, PatternContent, RunContent, DctContent>;

struct ResidueContent {
  unsigned budget = 127;  // at least the change count - 1
  std::array<int8_t, 64> values{};
};

class PlaneWriter {
 public:
  // `reference` (width x height, rows of `width`) is the previous picture; empty
  // means zeros. With options.in_place displaced blocks read the picture being written.
  PlaneWriter(uint32_t width, uint32_t height, PlaneTrees trees = {},
              PlaneWriterOptions options = {}, std::vector<uint8_t> reference = {});

  void Skip();
  void Draw(const BlockContent& content);
  void Motion(int dx, int dy);
  void Residue(int dx, int dy, const ResidueContent& residue);
  void Inter(int dx, int dy, const DctContent& dct);
  // SCALED over the 16x16 area at this block. In the lower row of a pair, at the right
  // edge or above the last row only what the reader reads there is written.
  void Scaled(const BlockContent& content);
  // SCALED with a sub-type that draws nothing (0, 1, 2, 4, 7, 10-15).
  void ScaledSubType(uint8_t sub_type);
  // A bare block type: 10-15, or 1 where no sub-type is read.
  void Type(uint8_t type);

  // The plane's stream, padded to whole words.
  std::vector<uint8_t> Finish();
  // The same into `bytes`, whose storage is reused.
  void Finish(std::vector<uint8_t>* bytes);

  // Writing the plane again: every buffer is kept, so a writer used frame after frame
  // allocates nothing once it has seen its largest plane. Restart writes over the same
  // reference; UsePictureAsReference makes the picture just written the reference first.
  void Restart(const PlaneWriterOptions& options);
  void UsePictureAsReference();
  const std::vector<uint8_t>& reference() const { return reference_; }
  // The picture the blocks mean, rows of `width`.
  const std::vector<uint8_t>& picture() const { return picture_; }
  uint32_t x() const { return x_; }
  uint32_t y() const { return y_; }

 private:
  struct Row {
    std::vector<int32_t> values[kBundleCount];
    BitWriter inline_bits;
  };

  Row& row();
  void Advance(uint32_t columns);
  // Where the block being written starts in the picture and the reference.
  size_t here() const { return size_t(y_) * width_ + x_; }
  void Put(BundleKind kind, int32_t value) { row().values[kind].push_back(value); }
  void PutType(uint8_t type) { Put(kBlockTypes, type); }
  // Writes the content's fields and returns its 8x8 samples.
  std::array<uint8_t, 64> WriteContent(const BlockContent& content);
  std::array<uint8_t, 64> WriteRun(const RunContent& run);
  std::array<uint8_t, 64> WriteDct(const DctContent& dct, bool intra);
  // The displaced source, or false when it lies outside the reference plane.
  bool Source(int dx, int dy, std::array<uint8_t, 64>* source);
  void Store(const std::array<uint8_t, 64>& block);
  // Whether a batch would give all its values in the one-value form.
  bool OneValue(BundleKind kind, const std::vector<int32_t>& values) const;
  // One past the last row whose values join the batch that starts with row `first`.
  size_t BatchEnd(BundleKind kind, size_t first) const;
  void WriteBatch(BitWriter& out, BundleKind kind, const std::vector<int32_t>& values);
  void WriteColour(BitWriter& out, uint8_t colour);
  void WriteStream(BitWriter& out);
  void Code(int slot, BitWriter& out, uint8_t value);

  uint32_t width_, height_;
  PlaneTrees trees_;
  PlaneTrees initial_trees_;
  PlaneWriterOptions options_;
  std::vector<uint8_t> reference_;
  std::vector<uint8_t> picture_;
  std::vector<Row> rows_;
  BitWriter stream_;
  std::vector<int32_t> batch_;  // the values of joined rows
  uint32_t x_ = 0, y_ = 0;
  uint8_t run_block_[64] = {};
  unsigned colour_context_ = 0;
  // While trees are being chosen: how often each tree codes each symbol.
  uint32_t (*symbol_counts_)[16] = nullptr;
};

}  // namespace vx
