/*
 * Turns block calls made in raster order into a plane stream and rebuilds the picture a decoder
 * would show. Each call codes its type and values, either as bundle values kept per block row or
 * as the row's inline bits, and stores the decoded block in picture_ unless its source falls
 * outside the plane. Finish writes the tree descriptions and then each row in turn: a batch for
 * every bundle that has run out, followed by the row's inline bits. With choose_trees, a first
 * pass counts symbols to choose the trees. Restart must precede a new plane's blocks, and
 * UsePictureAsReference swaps picture and reference.
 */
#include "player/encoder/plane_writer.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "player/codec/block_ops.h"
#include "player/codec/idct.h"
#include "player/codec/quantiser_tables.h"
#include "player/codec/scan_tables.h"
#include "player/encoder/coefficient_writer.h"
#include "player/encoder/tree_choice.h"

namespace vx {

namespace {

// Tree slots of PlaneTrees::at.
enum : int {
  kTypeTree,
  kSubTypeTree,
  // This occupies sixteen slots, 2 to 17, one for each high nibble of the previous colour, which
  // is why the next name is 18.
  kColourHighTree,
  kColourTree = 18,
  kPatternTree,
  kXTree,
  kYTree,
  kRunTree
};

void CheckOffset(int offset) {
  // Offsets are bounded by ±15 so a magnitude fits the 4 bits of the one-value form.
  if (offset < -15 || offset > 15) throw std::invalid_argument("motion offset outside -15..15");
}

bool AllEqual(const std::vector<int32_t>& values) {
  // An empty vector counts as all equal, and values[0] is never read then.
  return std::all_of(values.begin(), values.end(), [&](int32_t v) { return v == values[0]; });
}

uint8_t ContentType(const BlockContent& content) {
  // Indexed by the alternative held, in the order Fill, Raw, Pattern, Run, DCT.
  static constexpr uint8_t kTypes[] = {kFill, kRaw, kPattern, kRun, kIntra};
  return kTypes[content.index()];
}

// The colour whose older sign form is `stored`.
uint8_t OlderColour(uint8_t stored) {
  // For example, 200 gives 72, and 5 gives 0x80 | 123, which is 251.
  if (stored >= 128) return uint8_t(stored - 128);
  if (stored == 0) throw std::invalid_argument("colour 0 has no older form");
  return uint8_t(0x80 | (128 - stored));
}

}  // namespace

void RunContent::Add(unsigned length, bool single, const uint8_t* from) {
  // A single span repeats one colour over its length, so it stores only one colour.
  const unsigned count = single ? 1 : length;
  if (length < 1 || length > 16 || span_count == spans.size() ||
      colour_count + count > colours.size()) {
    throw std::invalid_argument("run span: 1-16 positions, 64 in all");
  }
  spans[span_count++] = {uint8_t(length), single};
  std::copy_n(from, count, colours.begin() + colour_count);
  colour_count += count;
}

TreeCoder& PlaneTrees::at(int slot) {
  if (slot >= kColourHighTree && slot < kColourTree) return colour_high[slot - kColourHighTree];
  TreeCoder* const others[] = {&block_types, &sub_block_types, &colours, &patterns,
                               &x_offsets,   &y_offsets,       &runs};
  // Slots 0 and 1 map to the type trees, and slots 18 to 22 map to the entries from colours on;
  // for example, slot 20 gives 20 - 18 + 2 = 4, x_offsets.
  return *others[slot < kColourHighTree ? slot : slot - kColourTree + 2];
}

PlaneWriter::PlaneWriter(uint32_t width, uint32_t height, PlaneTrees trees,
                         PlaneWriterOptions options, std::vector<uint8_t> reference)
    : width_(width),
      height_(height),
      trees_(std::move(trees)),
      initial_trees_(trees_),
      options_(options),
      reference_(std::move(reference)),
      rows_(height / 8) {
  if (width % 8 != 0 || height % 8 != 0) throw std::invalid_argument("plane sizes: multiples of 8");
  // An empty reference means coding against a zero plane.
  if (reference_.empty()) reference_.assign(size_t(width) * height, 0);
  // In place, the picture starts as the reference and motion reads from the picture itself.
  picture_ = options_.in_place ? reference_ : std::vector<uint8_t>(size_t(width) * height, 0);
}

void PlaneWriter::Restart(const PlaneWriterOptions& options) {
  options_ = options;
  // Every plane starts from the trees given at construction, whatever the last Finish chose.
  trees_ = initial_trees_;
  for (Row& row : rows_) {
    for (std::vector<int32_t>& values : row.values) values.clear();
    row.inline_bits.Clear();
  }
  x_ = y_ = 0;
  colour_context_ = 0;
  if (options_.in_place) {
    // In place, a block that is not written keeps the reference's samples.
    std::copy(reference_.begin(), reference_.end(), picture_.begin());
  } else {
    // Otherwise untouched blocks stay zero, and SKIP copies from the reference.
    std::fill(picture_.begin(), picture_.end(), 0);
  }
}

void PlaneWriter::UsePictureAsReference() {
  // The old reference becomes the buffer for the next picture, which Restart then resets.
  std::swap(reference_, picture_);
}

PlaneWriter::Row& PlaneWriter::row() {
  if (y_ >= height_) throw std::invalid_argument("block past the end of the plane");
  return rows_[y_ / 8];
}

void PlaneWriter::Advance(uint32_t columns) {
  x_ += columns;
  // Passing the right edge moves on to the next block row.
  if (x_ >= width_) {
    x_ = 0;
    y_ += 8;
  }
}

void PlaneWriter::Store(const std::array<uint8_t, 64>& block) {
  CopyBlock(picture_.data() + here(), width_, block.data(), 8);
}

bool PlaneWriter::Source(int dx, int dy, std::array<uint8_t, 64>* source) {
  CheckOffset(dx);
  CheckOffset(dy);
  // The offsets are coded even when the source lies outside the plane. In that case nothing is
  // stored and the block keeps whatever the picture held.
  Put(kXOffsets, dx);
  Put(kYOffsets, dy);
  const int64_t offset = (int64_t(y_) + dy) * width_ + int64_t(x_) + dx;
  // This is the linear position of the last block whose 8x8 area still fits in the plane.
  const int64_t last = int64_t(height_ - 8) * width_ + (width_ - 8);
  if (offset < 0 || offset > last) return false;
  const std::vector<uint8_t>& plane = options_.in_place ? picture_ : reference_;
  CopyBlock(source->data(), 8, plane.data() + offset, width_);
  return true;
}

void PlaneWriter::Skip() {
  PutType(kSkip);
  if (!options_.in_place) {
    CopyBlock(picture_.data() + here(), width_, reference_.data() + here(), width_);
  }
  Advance(8);
}

void PlaneWriter::Draw(const BlockContent& content) {
  PutType(ContentType(content));
  Store(WriteContent(content));
  Advance(8);
}

void PlaneWriter::Motion(int dx, int dy) {
  PutType(kMotion);
  std::array<uint8_t, 64> source;
  // An outside source leaves the block as it was; only its type and offsets are coded.
  if (Source(dx, dy, &source)) Store(source);
  Advance(8);
}

void PlaneWriter::Residue(int dx, int dy, const ResidueContent& residue) {
  PutType(kResidue);
  std::array<uint8_t, 64> source;
  if (Source(dx, dy, &source)) {
    // The residue's budget goes out in 7 bits ahead of its values; with an outside source neither
    // is written.
    row().inline_bits.Write(residue.budget, 7);
    WriteResidue(row().inline_bits, residue.budget, residue.values.data());
    // The sum is taken modulo 256 through the uint8_t cast.
    for (int k = 0; k < 64; ++k) source[k] = uint8_t(source[k] + residue.values[k]);
    Store(source);
  }
  Advance(8);
}

void PlaneWriter::Inter(int dx, int dy, const DctContent& dct) {
  PutType(kInter);
  std::array<uint8_t, 64> source;
  if (Source(dx, dy, &source)) {
    const std::array<uint8_t, 64> added = WriteDct(dct, false);
    // The same modulo-256 addition as for residues applies here.
    for (int k = 0; k < 64; ++k) source[k] = uint8_t(source[k] + added[k]);
    Store(source);
  }
  Advance(8);
}

void PlaneWriter::Scaled(const BlockContent& content) {
  // SCALED content may start only in the upper row of a pair, with at least two block columns
  // left.
  if (width_ - x_ < 16 || y_ % 16 == 8) {
    throw std::invalid_argument("scaled content only in the upper row with 16 columns left");
  }
  PutType(kScaled);
  Put(kSubBlockTypes, ContentType(content));
  // In a last block row without a partner, only the type and sub-type are coded and no content
  // follows.
  if (height_ - y_ < 16) {
    Advance(8);
    return;
  }
  const std::array<uint8_t, 64> half = WriteContent(content);
  // The half-size block is enlarged over the 16x16 area, which covers the three blocks the caller
  // leaves out.
  EnlargeBlock(picture_.data() + here(), width_, half.data());
  Advance(16);
}

void PlaneWriter::ScaledSubType(uint8_t sub_type) {
  if (width_ - x_ < 16 || y_ % 16 == 8) {
    throw std::invalid_argument("sub-type only in the upper row with 16 columns left");
  }
  PutType(kScaled);
  Put(kSubBlockTypes, sub_type);
  Advance(height_ - y_ < 16 ? 8 : 16);
}

void PlaneWriter::Type(uint8_t type) {
  if (type != kScaled && type < 10) throw std::invalid_argument("bare type: 1 or 10-15");
  PutType(type);
  // A bare SCALED type in the lower row covers two columns; in the upper row it would be followed
  // by a sub-type, so it is refused.
  if (type != kScaled || width_ - x_ < 16) {
    Advance(8);
  } else if (y_ % 16 == 8) {
    Advance(16);
  } else {
    throw std::invalid_argument("type 1 here reads a sub-type");
  }
}

std::array<uint8_t, 64> PlaneWriter::WriteContent(const BlockContent& content) {
  std::array<uint8_t, 64> block;
  if (const auto* fill = std::get_if<FillContent>(&content)) {
    Put(kColours, fill->colour);
    block.fill(fill->colour);
  } else if (const auto* raw = std::get_if<RawContent>(&content)) {
    for (uint8_t colour : raw->colours) Put(kColours, colour);
    block = raw->colours;
  } else if (const auto* pattern = std::get_if<PatternContent>(&content)) {
    Put(kColours, pattern->colour0);
    Put(kColours, pattern->colour1);
    for (uint8_t bits : pattern->rows) Put(kPatterns, bits);
    PatternBlock(block.data(), 8, pattern->colour0, pattern->colour1, pattern->rows.data());
  } else if (const auto* run = std::get_if<RunContent>(&content)) {
    block = WriteRun(*run);
  } else {
    block = WriteDct(std::get<DctContent>(content), true);
  }
  return block;
}

std::array<uint8_t, 64> PlaneWriter::WriteRun(const RunContent& run) {
  // The low 4 bits choose one of 16 scan paths, and 4 bits are written for it.
  const uint8_t* path = kRunScanPaths[run.path & 15];
  BitWriter& bits = row().inline_bits;
  bits.Write(run.path, 4);
  unsigned remaining = 64, i = 0;
  const uint8_t* colours = run.colours.data();
  for (unsigned k = 0; k < run.span_count; ++k) {
    const RunContent::Span span = run.spans[k];
    // A span may never take the last position, which is coded as a bare colour below.
    if (remaining <= 1 || span.length > remaining) {
      throw std::invalid_argument("run spans do not fit the block");
    }
    // Lengths 1 to 16 go out as 0 to 15.
    Put(kRuns, int32_t(span.length - 1));
    bits.Write(span.single, 1);
    for (unsigned position = 0; position < span.length; ++position) {
      const uint8_t colour = span.single ? colours[0] : colours[position];
      if (!span.single || position == 0) Put(kColours, colour);
      // Positions are filled along the chosen scan path, not in raster order.
      run_block_[path[i++]] = colour;
    }
    colours += span.single ? 1 : span.length;
    remaining -= span.length;
  }
  // Exactly one position left takes a colour with no run length.
  if (remaining == 1) {
    Put(kColours, run.last_colour);
    run_block_[path[63]] = run.last_colour;
  } else if (remaining > 1) {
    // A run longer than what is left ends the block.
    if (remaining >= 16) throw std::invalid_argument("run spans leave 16 or more positions");
    Put(kRuns, 15);
  }
  std::array<uint8_t, 64> block;
  std::copy_n(run_block_, 64, block.begin());
  return block;
}

std::array<uint8_t, 64> PlaneWriter::WriteDct(const DctContent& dct, bool intra) {
  // The DC goes to a bundle and the remaining coefficients go inline, with coefficient 0 replaced
  // by the DC.
  Put(intra ? kIntraBlockDc : kInterBlockDc, dct.dc);
  std::array<int16_t, 64> coefficients = dct.coefficients;
  coefficients[0] = dct.dc;
  WriteDctCoefficients(row().inline_bits, coefficients.data());
  // The quantiser takes 4 bits, 0 to 15, the range the encoder clamps to.
  row().inline_bits.Write(dct.quantiser, 4);
  int32_t samples[64];
  const int32_t* factors = intra ? IntraQuantiser(dct.quantiser) : InterQuantiser(dct.quantiser);
  InverseDct(coefficients.data(), factors, samples);
  std::array<uint8_t, 64> block;
  for (int k = 0; k < 64; ++k) block[k] = uint8_t(samples[k]);
  return block;
}

void PlaneWriter::WriteColour(BitWriter& out, uint8_t colour) {
  const uint8_t coded = options_.older_colours ? OlderColour(colour) : colour;
  // The high nibble is coded with the tree chosen by the previous colour's high nibble, and that
  // context starts at 0 in every pass.
  Code(kColourHighTree + int(colour_context_), out, coded >> 4);
  Code(kColourTree, out, coded & 15);
  colour_context_ = coded >> 4;
}

bool PlaneWriter::OneValue(BundleKind kind, const std::vector<int32_t>& values) const {
  // Patterns and DCs carry no form bit in WriteBatch, so they never take the one-value form.
  const bool has_form = kind != kPatterns && kind != kIntraBlockDc && kind != kInterBlockDc;
  return has_form && options_.single_value_batches && AllEqual(values);
}

size_t PlaneWriter::BatchEnd(BundleKind kind, size_t first) const {
  // Without joining, every row that has values makes its own batch.
  if (!options_.joined_batches) return first + 1;
  // The reader refills a bundle only at the start of a row, so a batch holds whole
  // rows. Each row that joins saves a count and a form bit. Block types always join
  // (a row of one type takes a repeat symbol or two in a longer batch) unless a row
  // holds a type of 12-15, which only the one-value form carries. Other rows join
  // when they are alike: all of one same value (the batch stays in its one-value form)
  // or none in that form. The motion offsets are read in step, so their batches join
  // together.
  const auto symbols_only = [](const std::vector<int32_t>& values) {
    return std::all_of(values.begin(), values.end(), [](int32_t v) { return v < 12; });
  };
  const auto alike = [&](BundleKind k, size_t a, size_t b) {
    const std::vector<int32_t>& first_values = rows_[a].values[k];
    const std::vector<int32_t>& values = rows_[b].values[k];
    if ((k == kBlockTypes || k == kSubBlockTypes) && symbols_only(first_values) &&
        symbols_only(values)) {
      return true;
    }
    const bool one = OneValue(k, first_values);
    return one == OneValue(k, values) && (!one || values[0] == first_values[0]);
  };
  const bool motion = kind == kXOffsets || kind == kYOffsets;
  const uint32_t capacity = BundleCapacity(kind, width_);
  size_t count = rows_[first].values[kind].size();
  size_t end = first + 1;
  for (size_t next = end; next < rows_.size(); ++next) {
    const size_t more = rows_[next].values[kind].size();
    // Rows without values of this kind read nothing, so they neither join nor end the batch.
    if (more == 0) continue;
    if (count + more > capacity || !alike(kind, first, next) ||
        (motion && !alike(kind == kXOffsets ? kYOffsets : kXOffsets, first, next))) {
      break;
    }
    count += more;
    end = next + 1;
  }
  return end;
}

void PlaneWriter::WriteBatch(BitWriter& out, BundleKind kind, const std::vector<int32_t>& values) {
  if (values.size() > BundleCapacity(kind, width_)) throw std::invalid_argument("batch too long");
  // The count comes first, in a width that BundleCountWidth derives from the kind and the plane
  // width.
  out.Write(uint32_t(values.size()), BundleCountWidth(kind, width_));
  const bool single = OneValue(kind, values);
  switch (kind) {
    case kBlockTypes:
    case kSubBlockTypes: {
      const int slot = kind == kBlockTypes ? kTypeTree : kSubTypeTree;
      const TreeCoder& tree = trees_.at(slot);
      out.Write(single, 1);
      if (single) {
        out.Write(uint32_t(values[0]), 4);
        return;
      }
      static constexpr uint32_t kRepeats[4] = {4, 8, 12, 32};
      // last starts at 0, so a repeat at the start of a batch repeats type 0.
      int32_t last = 0;
      for (size_t i = 0; i < values.size();) {
        size_t same = 0;
        while (i + same < values.size() && values[i + same] == last) ++same;
        int symbol = 15;
        // Symbols 15 down to 12 stand for 32, 12, 8 and 4 repeats of the last type, and the
        // longest that fits, is enabled and can be coded wins; a run of 10 takes 13, covering 8.
        while (symbol >= 12 && !(options_.type_repeats && kRepeats[symbol - 12] <= same &&
                                 tree.CanCode(uint8_t(symbol)))) {
          --symbol;
        }
        if (symbol >= 12) {
          Code(slot, out, uint8_t(symbol));
          i += kRepeats[symbol - 12];
          continue;
        }
        // Without a repeat, types 12 to 15 would be read as repeat symbols.
        if (values[i] >= 12) throw std::invalid_argument("types 12-15 need a one-value batch");
        Code(slot, out, uint8_t(values[i]));
        last = values[i++];
      }
      return;
    }
    case kColours:
      out.Write(single, 1);
      // The one-value form writes its colour once.
      for (size_t i = 0; i < (single ? 1 : values.size()); ++i)
        WriteColour(out, uint8_t(values[i]));
      return;
    case kPatterns:
      for (int32_t value : values) {
        // A pattern byte goes out as two nibbles, low first.
        Code(kPatternTree, out, value & 15);
        Code(kPatternTree, out, (value >> 4) & 15);
      }
      return;
    case kXOffsets:
    case kYOffsets: {
      out.Write(single, 1);
      for (size_t i = 0; i < (single ? 1 : values.size()); ++i) {
        // Magnitude first (4 plain bits in the one-value form, otherwise through the tree), then a
        // sign bit when it is not zero.
        const uint8_t magnitude = uint8_t(std::abs(values[i]));
        if (single) {
          out.Write(magnitude, 4);
        } else {
          Code(kind == kXOffsets ? kXTree : kYTree, out, magnitude);
        }
        if (magnitude != 0) out.Write(values[i] < 0, 1);
      }
      return;
    }
    case kRuns:
      out.Write(single, 1);
      if (single) {
        // The one-value form stores the run value in 4 plain bits.
        out.Write(uint32_t(values[0]), 4);
      } else {
        for (int32_t value : values) Code(kRunTree, out, uint8_t(value));
      }
      return;
    default: {
      // The first DC is absolute: intra DCs use 11 unsigned bits, and inter DCs use 10 bits plus a
      // sign.
      const int32_t first = values[0];
      if (kind == kIntraBlockDc) {
        if (first < 0 || first > 2047) throw std::invalid_argument("intra DC outside 0..2047");
        out.Write(uint32_t(first), 11);
      } else {
        if (std::abs(first) > 1023) throw std::invalid_argument("first inter DC beyond 1023");
        out.Write(uint32_t(std::abs(first)), 10);
        if (first != 0) out.Write(first < 0, 1);
      }
      // Each group of up to 8 deltas shares a 4-bit width. For example, deltas 3, -5 and 0 give
      // width 3 and write 011, 101 with its sign bit, then 000.
      for (size_t group = 1; group < values.size(); group += 8) {
        const size_t end = std::min(values.size(), group + 8);
        unsigned delta_bits = 0;
        for (size_t i = group; i < end; ++i) {
          // The step wraps to 16 bits, so for example 0 followed by 65535 is the step -1.
          const int delta = int16_t(uint16_t(values[i] - values[i - 1]));
          if (delta == -32768) throw std::invalid_argument("DC step of 32768");
          delta_bits = std::max(delta_bits, unsigned(std::bit_width(unsigned(std::abs(delta)))));
        }
        out.Write(delta_bits, 4);
        // An all-zero group costs only its width.
        if (delta_bits == 0) continue;
        for (size_t i = group; i < end; ++i) {
          const int delta = int16_t(uint16_t(values[i] - values[i - 1]));
          out.Write(unsigned(std::abs(delta)), delta_bits);
          if (delta != 0) out.Write(delta < 0, 1);
        }
      }
      return;
    }
  }
}

void PlaneWriter::Code(int slot, BitWriter& out, uint8_t value) {
  // In the counting pass, each symbol is tallied by its low nibble for its slot.
  if (symbol_counts_ != nullptr) ++symbol_counts_[slot][value & 15];
  trees_.at(slot).WriteValue(out, value);
}

std::vector<uint8_t> PlaneWriter::Finish() {
  std::vector<uint8_t> bytes;
  Finish(&bytes);
  return bytes;
}

void PlaneWriter::Finish(std::vector<uint8_t>* bytes) {
  // Plain trees, made once: building them anew would allocate.
  static const PlaneTrees kPlainTrees;
  stream_.Clear();
  if (options_.choose_trees) {
    // A first pass with the plain trees counts the symbols; every tree chosen after
    // it codes all 16 symbols, so the second pass codes the same symbols.
    uint32_t counts[PlaneTrees::kCount][16] = {};
    trees_ = kPlainTrees;
    symbol_counts_ = counts;
    WriteStream(stream_);
    symbol_counts_ = nullptr;
    // Each slot gets a tree chosen from its own counts.
    for (int slot = 0; slot < PlaneTrees::kCount; ++slot)
      trees_.at(slot) = ChooseTree(counts[slot]);
    stream_.Clear();
  }
  WriteStream(stream_);
  stream_.CopyBytes(bytes);
}

void PlaneWriter::WriteStream(BitWriter& out) {
  // The descriptions of every tree precede the rows, so a reader knows them before decoding any
  // value.
  for (int slot = 0; slot < PlaneTrees::kCount; ++slot) trees_.at(slot).WriteDescription(out);
  // Both passes, and the decoder, start colours from context 0.
  colour_context_ = 0;
  size_t left[kBundleCount] = {};
  bool closed[kBundleCount] = {};
  for (size_t r = 0; r < rows_.size(); ++r) {
    for (int k = 0; k < kBundleCount; ++k) {
      // left[k] counts the values of the current batch that rows have not yet consumed; a new
      // batch is written only when none remain, before the row's inline bits.
      if (closed[k] || left[k] != 0) continue;
      // The batch carries the values of the next row that has any, and of the rows
      // that join it.
      size_t next = r;
      while (next < rows_.size() && rows_[next].values[k].empty()) ++next;
      if (next == rows_.size()) {
        // A count of 0 closes the bundle for the rest of the plane.
        out.Write(0, BundleCountWidth(BundleKind(k), width_));
        closed[k] = true;
        continue;
      }
      batch_.clear();
      for (size_t m = next, end = BatchEnd(BundleKind(k), next); m < end; ++m) {
        batch_.insert(batch_.end(), rows_[m].values[k].begin(), rows_[m].values[k].end());
      }
      WriteBatch(out, BundleKind(k), batch_);
      left[k] = batch_.size();
    }
    // The row's inline bits follow any batches opened at it.
    out.Append(rows_[r].inline_bits);
    // Each row consumes its own values of every bundle.
    for (int k = 0; k < kBundleCount; ++k) left[k] -= rows_[r].values[k].size();
  }
  // The stream ends padded to a word boundary.
  out.AlignToWord();
}

}  // namespace vx
