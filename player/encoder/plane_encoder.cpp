/*
 * Codes a plane in two stages. First it picks each 8x8 block's coding by the lowest cost, squared
 * error plus lambda times estimated bits. Then it replays those decisions into a PlaneWriter,
 * which produces the stream and the reconstruction. Encode decides blocks in raster order. After
 * every second block row it tries 16x16 SCALED areas over the two rows just decided, overwriting
 * their four decisions when cheaper. decisions_ holds one Decision per block between Encode and
 * Emit. Tally recovers bits from the stored costs using lambda_, and Keep takes effect at the
 * start of the next Encode.
 */
#include "player/encoder/plane_encoder.h"

#include <algorithm>
#include <cmath>

#include "player/codec/block_ops.h"
#include "player/encoder/residue_trial.h"
#include "player/encoder/run_trial.h"

namespace vx {

namespace {

// lambda is passed separately from coding because TryScaled weighs the rate at a quarter of
// coding.lambda.
TrialSettings SettingsFor(const PlaneCoding& coding, double lambda) {
  TrialSettings settings;
  settings.lambda = lambda;
  // Colour 0 has no older form (the writer's OlderColour rejects it), so with older colours the
  // trials start at 1.
  settings.lowest_colour = coding.older_colours ? 1 : 0;
  settings.reduce_levels = coding.reduce_levels;
  return settings;
}

// The DCT trials at the quantisers `spread` either side of the one asked for.
void TryDctQuantisers(const DctInput& dct, const PlaneCoding& coding, unsigned spread,
                      const TrialSettings& settings, BlockTrial* best) {
  // The range is clamped to 0..15; for example, quantiser 14 with spread 3 tries 11 to 15.
  const unsigned low = coding.quantiser > spread ? coding.quantiser - spread : 0;
  const unsigned high = std::min(15u, coding.quantiser + spread);
  for (unsigned q = low; q <= high; ++q) TryDct(dct, q, settings, best);
}

// The ways a block can be drawn without the previous picture, best kept in `best`.
void TryDrawn(const uint8_t source[64], const PlaneCoding& coding, const TrialSettings& settings,
              BlockTrial* best) {
  // Each trial replaces best only when it is cheaper, so the order of trials changes only which of
  // two equal costs is kept.
  TryFill(source, settings, best);
  DctInput dct;
  // A null prediction makes this an intra transform of the source block itself.
  PrepareDct(source, nullptr, &dct);
  TryDctQuantisers(dct, coding, coding.quantiser_spread, settings, best);
  if (coding.try_pattern) TryPattern(source, settings, best);
  if (coding.run_paths != 0) {
    // The integer part of the square root of lambda is passed; lambda 50 gives 7.
    TryRun(source, int(std::sqrt(settings.lambda)), coding.run_paths, settings, best);
  }
  if (coding.try_raw) TryRaw(source, settings, best);
}

}  // namespace

const char* BlockKindName(BlockKind kind) {
  static constexpr const char* kNames[kBlockKindCount] = {
      "skip", "motion", "residue", "inter", "intra", "fill", "pattern", "run", "raw", "scaled"};
  // The names are indexed by BlockKind, so they must stay in the enum's order.
  return kNames[kind];
}

void AddTally(const BlockTally& more, BlockTally* sum) {
  for (int k = 0; k < kBlockKindCount; ++k) {
    (*sum)[k].blocks += more[k].blocks;
    (*sum)[k].bits += more[k].bits;
    (*sum)[k].squared_error += more[k].squared_error;
  }
}

PlaneEncoder::PlaneEncoder(uint32_t width, uint32_t height)
    : width_(width),
      height_(height),
      writer_(width, height),
      decisions_(size_t(width / 8) * (height / 8)) {}

void PlaneEncoder::DecideBlock(const uint8_t* source, uint32_t x, uint32_t y,
                               const PlaneCoding& coding, Decision* decision) {
  uint8_t block[64];
  CopyBlock(block, 8, source + size_t(y) * width_ + x, width_);
  const TrialSettings settings = SettingsFor(coding, coding.lambda);
  // The huge starting cost lets the first trial always win.
  decision->cost = 1e300;
  decision->motion = {};
  // Key blocks never read the previous picture, so only the drawn kinds are tried.
  if (!coding.key) DecideInter(block, x, y, coding, decision);
  // No drawn block costs less than a type and one colour.
  if (decision->cost <= coding.lambda * (kTypeBits + kColourBits)) return;
  BlockTrial drawn;
  // Seeding with the best cost so far means drawn changes only if a drawn trial beats the inter
  // choice.
  drawn.cost = decision->cost;
  TryDrawn(block, coding, settings, &drawn);
  if (drawn.cost < decision->cost) {
    decision->kind = Decision::kDraw;
    decision->cost = drawn.cost;
    decision->content = drawn.content;
  }
}

void PlaneEncoder::DecideInter(const uint8_t block[64], uint32_t x, uint32_t y,
                               const PlaneCoding& coding, Decision* decision) {
  MotionSearch& search = *search_;
  uint8_t predicted[64];
  // The zero vector's prediction is what SKIP shows.
  search.Fetch(x, y, {}, predicted);
  decision->kind = Decision::kSkip;
  decision->cost = SquaredError(block, predicted) + coding.lambda * kSkipTypeBits;
  // Every other way costs at least a type and the shortest vector.
  if (decision->cost <= coding.lambda * (kTypeBits + MotionBits(1, 0))) return;

  // The left and upper neighbours were decided earlier in raster order; on the plane's edges the
  // zero vector stands in.
  const MotionVector left = x >= 8 ? at(x - 8, y).motion : MotionVector{};
  const MotionVector above = y >= 8 ? at(x, y - 8).motion : MotionVector{};
  MotionSearchSettings search_settings = coding.search;
  // The motion search weighs vector bits by the square root of lambda.
  search_settings.rate_weight = std::sqrt(coding.lambda);
  const MotionVector v = search.Search(block, x, y, {left, above}, search_settings);
  decision->motion = v;
  const double motion_bits = MotionBits(v.dx, v.dy);
  // The zero vector equals SKIP's prediction, which is already costed. Otherwise predicted now
  // holds the moved block, and both the residue and INTER trials below use v even when MOTION lost
  // to SKIP.
  if (!(v == MotionVector{})) {
    search.Fetch(x, y, v, predicted);
    const double moved = SquaredError(block, predicted) + coding.lambda * (kTypeBits + motion_bits);
    if (moved < decision->cost) decision->kind = Decision::kMotion, decision->cost = moved;
  }
  // An INTER block costs at least its type, vector, DC and quantiser.
  if (decision->cost <= coding.lambda * (kTypeBits + motion_bits + kDcBits + 4)) return;
  if (coding.try_residue) {
    ResidueTrial residue;
    // The residue trial does not count vector bits, so they come off its bound here and are added
    // back at the end.
    residue.cost = decision->cost - coding.lambda * motion_bits;
    // Only a residue found counts: the bound itself, given back, can come out a hair
    // below the cost it was taken from.
    if (TryResidue(block, predicted, SettingsFor(coding, coding.lambda), &residue)) {
      decision->kind = Decision::kResidue;
      decision->cost = residue.cost + coding.lambda * motion_bits;
      decision->residue = residue.residue;
    }
  }
  BlockTrial inter;
  DctInput dct;
  // With a prediction, the transform codes the difference between block and prediction.
  PrepareDct(block, predicted, &dct);
  TryDctQuantisers(dct, coding, coding.inter_quantiser_spread, SettingsFor(coding, coding.lambda),
                   &inter);
  // The vector is coded with the INTER block, so its bits join the trial's cost before the
  // comparison.
  inter.cost += coding.lambda * motion_bits;
  if (inter.cost < decision->cost) {
    decision->kind = Decision::kInter, decision->cost = inter.cost;
    decision->content = inter.content;
  }
}

void PlaneEncoder::TryScaled(const uint8_t* source, uint32_t x, uint32_t y,
                             const PlaneCoding& coding) {
  // The four blocks are upper-left, upper-right, lower-left and lower-right.
  Decision* covered[4] = {&at(x, y), &at(x + 8, y), &at(x, y + 8), &at(x + 8, y + 8)};
  double separate = 0;
  for (const Decision* decision : covered) separate += decision->cost;
  uint8_t half[64];
  const uint8_t* area = source + size_t(y) * width_ + x;
  // Each half-size sample is the rounded mean of a 2x2 square; 10, 11, 12 and 13 give (46 + 2) / 4
  // = 12.
  for (int row = 0; row < 8; ++row) {
    for (int column = 0; column < 8; ++column) {
      const uint8_t* pixel = area + size_t(2 * row) * width_ + 2 * column;
      half[8 * row + column] =
          uint8_t((pixel[0] + pixel[1] + pixel[width_] + pixel[width_ + 1] + 2) / 4);
    }
  }
  // Each half-size sample stands for four: a quarter of the rate weighs as much.
  BlockTrial best;
  TryDrawn(half, coding, SettingsFor(coding, coding.lambda / 4), &best);
  // No trial found a coding, so the separate blocks stay.
  if (best.cost == 1e300) return;
  // The trial's cost minus its half-size error is rate weighted by lambda / 4, so four times it is
  // the rate at lambda. For example, cost 300 with error 100 gives 800, plus the type.
  const double rate =
      4 * (best.cost - SquaredError(half, best.samples)) + coding.lambda * kTypeBits;
  double error = 0;
  // The error is measured at full size, each half-size sample standing for its 2x2 square.
  for (uint32_t row = 0; row < 16; ++row) {
    for (uint32_t column = 0; column < 16; ++column) {
      const int d = area[size_t(row) * width_ + column] - best.samples[row / 2 * 8 + column / 2];
      error += d * d;
    }
  }
  if (error + rate >= separate) return;
  // The whole cost sits on the first block and the others hold 0, so the plane's total stays
  // right, and Tally's per-block bits add up to the area's rate.
  for (Decision* decision : covered) decision->cost = 0;
  covered[0]->cost = error + rate;
  covered[0]->kind = Decision::kScaled;
  covered[0]->content = best.content;
  // The right-hand blocks emit nothing, because the writer steps over two columns for a SCALED
  // block. The lower-left block emits the bare SCALED type of the second row.
  covered[1]->kind = Decision::kCovered;
  covered[2]->kind = Decision::kScaledRepeat;
  covered[3]->kind = Decision::kCovered;
  // Zeroed vectors make the area offer zero candidates to the row below.
  for (Decision* decision : covered) decision->motion = {};
}

BlockKind PlaneEncoder::KindOf(const Decision& decision) {
  static constexpr BlockKind kDrawn[] = {kKindFill, kKindRaw, kKindPattern, kKindRun, kKindIntra};
  switch (decision.kind) {
    case Decision::kSkip:
      return kKindSkip;
    case Decision::kMotion:
      return kKindMotion;
    case Decision::kResidue:
      return kKindResidue;
    case Decision::kInter:
      return kKindInter;
    case Decision::kDraw:
      // This mapping follows the order of BlockContent's alternatives, the same order ContentType
      // in the writer relies on.
      return kDrawn[decision.content.index()];
    // SCALED, its repeat and the covered blocks all count as SCALED, so an area counts as four
    // blocks.
    default:
      return kKindScaled;
  }
}

BlockTally PlaneEncoder::Tally(const uint8_t* source) const {
  BlockTally tally;
  // rebuilt is the reconstruction from the last Encode, which is only correct if source is the
  // picture that call coded.
  const std::vector<uint8_t>& rebuilt = writer_.picture();
  for (uint32_t y = 0; y < height_; y += 8) {
    for (uint32_t x = 0; x < width_; x += 8) {
      uint8_t wanted[64], got[64];
      CopyBlock(wanted, 8, source + size_t(y) * width_ + x, width_);
      CopyBlock(got, 8, rebuilt.data() + size_t(y) * width_ + x, width_);
      const Decision& decision = at(x, y);
      const double error = SquaredError(wanted, got);
      BlockKindFigures& figures = tally[KindOf(decision)];
      ++figures.blocks;
      figures.squared_error += error;
      // A SCALED area's cost, its error and rate, sits on its first block; the others
      // take away their errors.
      figures.bits += (decision.cost - error) / lambda_;
    }
  }
  // A kind's total can come out negative where its blocks' actual errors exceed those costed, so
  // it is clamped at zero.
  for (BlockKindFigures& figures : tally) figures.bits = std::max(figures.bits, 0.0);
  return tally;
}

void PlaneEncoder::Emit(PlaneWriter& writer) const {
  // Decisions run in raster order, the same order in which the writer advances.
  for (const Decision& decision : decisions_) {
    switch (decision.kind) {
      case Decision::kSkip:
        writer.Skip();
        break;
      case Decision::kMotion:
        writer.Motion(decision.motion.dx, decision.motion.dy);
        break;
      case Decision::kInter:
        writer.Inter(decision.motion.dx, decision.motion.dy,
                     std::get<DctContent>(decision.content));
        break;
      case Decision::kResidue:
        writer.Residue(decision.motion.dx, decision.motion.dy, decision.residue);
        break;
      case Decision::kDraw:
        writer.Draw(decision.content);
        break;
      case Decision::kScaled:
        writer.Scaled(decision.content);
        break;
      case Decision::kScaledRepeat:
        writer.Type(kScaled);
        break;
      case Decision::kCovered:
        break;
    }
  }
}

const std::vector<uint8_t>& PlaneEncoder::Encode(const uint8_t* source, const PlaneCoding& coding) {
  // A kept reconstruction becomes the reference only now, so a plane coded again before Keep still
  // uses the old reference.
  if (keep_) writer_.UsePictureAsReference();
  keep_ = false;
  // The search is rebuilt on every call because the reference may have been swapped.
  search_.emplace(writer_.reference().data(), width_, height_);
  for (uint32_t y = 0; y < height_; y += 8) {
    for (uint32_t x = 0; x < width_; x += 8) DecideBlock(source, x, y, coding, &at(x, y));
    // The pair of rows ending at y is complete. An 8-wide column left at the right edge, or a last
    // unpaired row, is never tried.
    if (coding.try_scaled && y % 16 == 8) {
      for (uint32_t x = 0; x + 16 <= width_; x += 16) TryScaled(source, x, y - 8, coding);
    }
  }
  PlaneWriterOptions options;
  options.older_colours = coding.older_colours;
  // Choosing trees makes the writer code the stream twice, once to count symbols.
  options.choose_trees = true;
  writer_.Restart(options);
  Emit(writer_);
  writer_.Finish(&stream_);
  // lambda_ is kept so that Tally can turn costs back into bits.
  lambda_ = coding.lambda;
  return stream_;
}

}  // namespace vx
