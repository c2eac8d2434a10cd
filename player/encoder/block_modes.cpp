/*
 * Each Try function builds one candidate coding of an 8x8 block and the samples a decoder would
 * rebuild from it. It prices the candidate as squared error plus lambda times estimated bits and
 * passes it to Consider, which keeps it only when strictly cheaper than the best so far. The
 * pattern, raw and DCT trials return early once lambda times their bits already reaches the best,
 * so they do less work after cheap trials. PrepareDct transforms once for all the quantisers
 * TryDct is tried at.
 */
#include "player/encoder/block_modes.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "player/codec/block_ops.h"
#include "player/codec/idct.h"
#include "player/codec/quantiser_tables.h"
#include "player/encoder/coefficient_writer.h"
#include "player/encoder/forward_dct.h"
#include "player/encoder/rd_quantisation.h"

namespace vx {

namespace {

void Consider(double cost, const BlockContent& content, const uint8_t samples[64],
              BlockTrial* best) {
  if (cost >= best->cost) return;
  best->cost = cost;
  best->content = content;
  std::copy_n(samples, 64, best->samples);
}

uint8_t Allowed(int colour, const TrialSettings& settings) {
  return uint8_t(std::clamp(colour, int(settings.lowest_colour), 255));
}

}  // namespace

// Two bits plus two per bit of each component's magnitude: dx = 3, dy = -1 gives 2 + 2 x (2 + 1) =
// 8.
double MotionBits(int dx, int dy) {
  return 2 +
         2.0 * (std::bit_width(unsigned(std::abs(dx))) + std::bit_width(unsigned(std::abs(dy))));
}

// At most 64 x 255^2 = 4161600, well inside 32 bits.
uint32_t SquaredError(const uint8_t a[64], const uint8_t b[64]) {
  uint32_t sum = 0;
  for (int k = 0; k < 64; ++k) {
    const int d = a[k] - b[k];
    sum += uint32_t(d * d);
  }
  return sum;
}

void TryFill(const uint8_t source[64], const TrialSettings& settings, BlockTrial* best) {
  unsigned sum = 0;
  for (int k = 0; k < 64; ++k) sum += source[k];
  // The rounded mean of the block, raised to lowest_colour where needed.
  const uint8_t colour = Allowed(int((sum + 32) / 64), settings);
  uint8_t samples[64];
  std::fill_n(samples, 64, colour);
  const double cost = SquaredError(source, samples) + settings.lambda * (kTypeBits + kColourBits);
  Consider(cost, FillContent{colour}, samples, best);
}

void TryPattern(const uint8_t source[64], const TrialSettings& settings, BlockTrial* best) {
  const double bits = kTypeBits + 2 * kColourBits + 8 * kPatternRowBits;
  if (settings.lambda * bits >= best->cost) return;
  unsigned sum = 0;
  for (int k = 0; k < 64; ++k) sum += source[k];
  const unsigned threshold = (sum + 32) / 64;
  unsigned sums[2] = {}, counts[2] = {};
  PatternContent pattern;
  for (int k = 0; k < 64; ++k) {
    // Samples strictly above the rounded mean take colour 1, marked by bit k % 8 of row k / 8.
    const int high = source[k] > threshold;
    sums[high] += source[k];
    ++counts[high];
    pattern.rows[k / 8] |= uint8_t(high << (k % 8));
  }
  // When every sample falls on one side there is no second colour, and the trial is dropped.
  if (counts[0] == 0 || counts[1] == 0) return;
  pattern.colour0 = Allowed(int((sums[0] + counts[0] / 2) / counts[0]), settings);
  pattern.colour1 = Allowed(int((sums[1] + counts[1] / 2) / counts[1]), settings);
  uint8_t samples[64];
  PatternBlock(samples, 8, pattern.colour0, pattern.colour1, pattern.rows.data());
  Consider(SquaredError(source, samples) + settings.lambda * bits, pattern, samples, best);
}

void TryRaw(const uint8_t source[64], const TrialSettings& settings, BlockTrial* best) {
  const double rate = settings.lambda * (kTypeBits + 64 * kColourBits);
  if (rate >= best->cost) return;
  RawContent raw;
  // Only colours below lowest_colour change, so all of the error comes from that clamping.
  for (int k = 0; k < 64; ++k) raw.colours[k] = Allowed(source[k], settings);
  Consider(SquaredError(source, raw.colours.data()) + rate, raw, raw.colours.data(), best);
}

void PrepareDct(const uint8_t source[64], const uint8_t* prediction, DctInput* input) {
  input->source = source;
  input->prediction = prediction;
  int16_t difference[64];
  // Differences stay within -255..255, which int16_t holds; with a null prediction the source
  // itself is transformed.
  for (int k = 0; k < 64; ++k)
    difference[k] = int16_t(source[k] - (prediction ? prediction[k] : 0));
  ForwardDct(difference, input->a);
}

void TryDct(const DctInput& input, unsigned quantiser, const TrialSettings& settings,
            BlockTrial* best) {
  const uint8_t* source = input.source;
  const uint8_t* prediction = input.prediction;
  const bool intra = prediction == nullptr;
  const int32_t* factors = intra ? IntraQuantiser(quantiser) : InterQuantiser(quantiser);
  DctContent dct;
  dct.quantiser = quantiser;
  QuantiseDct(input.a, factors, intra ? 0.35f : 0.25f, dct.coefficients.data());
  // The DC is clamped to 0..2047 for intra and to -1023..1023 for inter, then written back so the
  // rebuilt samples match what is sent.
  dct.dc = intra ? int16_t(std::clamp<int>(dct.coefficients[0], 0, 2047))
                 : int16_t(std::clamp<int>(dct.coefficients[0], -1023, 1023));
  dct.coefficients[0] = dct.dc;
  if (settings.reduce_levels) {
    ReduceLevels(input.a, factors, settings.lambda, dct.coefficients.data());
  }
  int32_t rebuilt[64];
  InverseDct(dct.coefficients.data(), factors, rebuilt);
  uint8_t samples[64];
  for (int k = 0; k < 64; ++k) samples[k] = uint8_t(rebuilt[k] + (intra ? 0 : prediction[k]));
  const uint32_t error = SquaredError(source, samples);
  // The coefficients take at least their 4-bit pass count.
  constexpr double kFixedBits = kTypeBits + kDcBits + 4;
  // DctCoefficientBits returns at least 4, so this is the least the trial can cost; when even that
  // loses, the exact bits are never counted.
  if (error + settings.lambda * (kFixedBits + 4) >= best->cost) return;
  const double bits = kFixedBits + double(DctCoefficientBits(dct.coefficients.data()));
  Consider(error + settings.lambda * bits, dct, samples, best);
}

}  // namespace vx
