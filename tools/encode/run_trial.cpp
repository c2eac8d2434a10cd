/*
 * Tries coding an 8x8 block as runs along each of 16 scan paths and keeps a path only when it
 * beats best->cost. CutPath splits the samples along a path into spans. A repeated span has one
 * mean colour for up to 16 samples within tolerance of its first sample. A literal span gives each
 * sample its own colour. CutPath also adds up an estimate of the bits. TryRun rebuilds the samples
 * from the spans and weighs the squared error against lambda times the bits.
 */
#include "tools/encode/run_trial.h"

#include <algorithm>
#include <cstdlib>

#include "player/codec/scan_tables.h"

namespace vx {

namespace {

constexpr unsigned kLongestRun = 16;
constexpr double kRunLengthBits = 3.5;  // a Runs value and the one-colour flag

uint8_t MeanOf(const uint8_t* values, unsigned count, const TrialSettings& settings) {
  unsigned sum = 0;
  for (unsigned i = 0; i < count; ++i) sum += values[i];
  // Rounded mean, e.g. sum 5 over count 2 gives (5 + 1) / 2 = 3, then raised to lowest_colour.
  // Callers pass count of at least 2.
  return uint8_t(std::max<unsigned>(settings.lowest_colour, (sum + count / 2) / count));
}

// Cuts the samples of one path into spans; returns the bits they take.
double CutPath(const uint8_t (&along)[64], int tolerance, const TrialSettings& settings,
               RunContent* run) {
  run->spans.clear();
  double bits = 4;
  unsigned i = 0;
  // Stops when one sample is left, which goes to last_colour. When a span ends exactly at the end,
  // i reaches 64.
  while (64 - i > 1) {
    unsigned n = 1;
    while (i + n < 64 && n < kLongestRun && std::abs(along[i + n] - along[i]) <= tolerance) ++n;
    if (n >= 2) {
      run->spans.push_back({n, {MeanOf(along + i, n, settings)}, true});
      bits += kRunLengthBits + kColourBits;
    } else if (!run->spans.empty() && !run->spans.back().single &&
               run->spans.back().length < kLongestRun) {
      run->spans.back().length += 1;
      run->spans.back().colours.push_back(std::max(along[i], settings.lowest_colour));
      bits += kColourBits;
    } else {
      run->spans.push_back({1, {std::max(along[i], settings.lowest_colour)}, false});
      bits += kRunLengthBits + kColourBits;
    }
    i += run->spans.back().single ? n : 1;
  }
  // Exactly one sample remains.
  if (i == 63) {
    run->last_colour = std::max(along[63], settings.lowest_colour);
    bits += kColourBits;
  }
  return bits;
}

}  // namespace

void TryRun(const uint8_t source[64], int tolerance, const TrialSettings& settings,
            BlockTrial* best) {
  RunContent run;
  for (unsigned path = 0; path < 16; ++path) {
    const uint8_t* order = kRunScanPaths[path];
    uint8_t along[64];
    for (int i = 0; i < 64; ++i) along[i] = source[order[i]];
    run.path = path;
    const double bits = kTypeBits + CutPath(along, tolerance, settings, &run);
    const double rate = settings.lambda * bits;
    // When the bit cost alone reaches the best cost, the reconstruction and the error sum are
    // skipped.
    if (rate >= best->cost) continue;
    uint8_t samples[64];
    unsigned i = 0;
    for (const RunSpan& span : run.spans) {
      for (unsigned k = 0; k < span.length; ++k, ++i) {
        // A repeated span repeats its one colour; a literal span gives its k-th colour to its k-th
        // sample.
        samples[order[i]] = span.colours[span.single ? 0 : k];
      }
    }
    if (i == 63) samples[order[63]] = run.last_colour;
    const double cost = SquaredError(source, samples) + rate;
    if (cost >= best->cost) continue;
    best->cost = cost;
    // The copied content includes run.path, so best records which path won.
    best->content = run;
    std::copy_n(samples, 64, best->samples);
  }
}

}  // namespace vx
