#include "player/encoder/run_trial.h"

#include <algorithm>
#include <cstdlib>

#include "player/codec/scan_tables.h"

namespace vx {

namespace {

constexpr unsigned kLongestRun = 16;
constexpr double kRunLengthBits = 3.5;  // a Runs value and the one-colour flag

// A cut of one path, held without allocation while the paths are compared.
struct Cut {
  struct Span {
    uint8_t start, length;
    bool single;
    uint8_t colour;  // of a single span
  };
  Span spans[64];
  unsigned count = 0;
  uint8_t along[64];  // the samples as the path visits them (filled for the chosen cut)
  bool last = false;  // position 63 takes one more colour
};

// Cuts the samples of one path into spans and returns what they cost, squared error
// plus lambda x bits; gives up (returning `limit`) as soon as the cost reaches
// `limit`, since both parts only grow along the path (so the samples are read only as
// far as the cut gets).
double CutPath(const uint8_t source[64], const uint8_t order[64], int tolerance, uint8_t lowest,
               double lambda, double limit, Cut* cut) {
  const auto along = [&](unsigned i) { return source[order[i]]; };
  cut->count = 0;
  double bits = kTypeBits + 4;
  uint32_t error = 0;
  const auto reached = [&] { return double(error) + lambda * bits >= limit; };
  // A single sample is sent as it is, raised to the lowest colour allowed.
  const auto literal = [&](unsigned i) {
    const int d = along(i) - std::max(along(i), lowest);
    error += uint32_t(d * d);
  };
  unsigned i = 0;
  while (64 - i > 1) {
    unsigned n = 1;
    const int first = along(i);
    unsigned sum = unsigned(first);
    while (i + n < 64 && n < kLongestRun && std::abs(along(i + n) - first) <= tolerance) {
      sum += along(i + n);
      ++n;
    }
    Cut::Span* previous = cut->count ? &cut->spans[cut->count - 1] : nullptr;
    if (n >= 2) {
      const uint8_t colour = uint8_t(std::max<unsigned>(lowest, (sum + n / 2) / n));
      cut->spans[cut->count++] = {uint8_t(i), uint8_t(n), true, colour};
      bits += kRunLengthBits + kColourBits;
      for (unsigned k = i; k < i + n; ++k) {
        const int d = along(k) - colour;
        error += uint32_t(d * d);
      }
      i += n;
      if (reached()) return limit;
      continue;
    }
    if (previous != nullptr && !previous->single && previous->length < kLongestRun) {
      ++previous->length;
      bits += kColourBits;
    } else {
      cut->spans[cut->count++] = {uint8_t(i), 1, false, 0};
      bits += kRunLengthBits + kColourBits;
    }
    literal(i);
    ++i;
    if (reached()) return limit;
  }
  cut->last = i == 63;
  if (cut->last) {
    bits += kColourBits;
    literal(63);
  }
  return reached() ? limit : double(error) + lambda * bits;
}

// The samples a cut gives, in raster order.
void Draw(const Cut& cut, const uint8_t* order, uint8_t lowest, uint8_t samples[64]) {
  for (unsigned k = 0; k < cut.count; ++k) {
    const Cut::Span& span = cut.spans[k];
    for (unsigned i = span.start; i < unsigned(span.start + span.length); ++i) {
      samples[order[i]] = span.single ? span.colour : std::max(cut.along[i], lowest);
    }
  }
  if (cut.last) samples[order[63]] = std::max(cut.along[63], lowest);
}

RunContent ContentOf(const Cut& cut, unsigned path, uint8_t lowest) {
  RunContent run;
  run.path = path;
  for (unsigned k = 0; k < cut.count; ++k) {
    const Cut::Span& span = cut.spans[k];
    if (span.single) {
      run.Add(span.length, true, &span.colour);
    } else {
      uint8_t colours[16];
      for (unsigned i = 0; i < span.length; ++i) {
        colours[i] = std::max(cut.along[span.start + i], lowest);
      }
      run.Add(span.length, false, colours);
    }
  }
  run.last_colour = std::max(cut.along[63], lowest);
  return run;
}

}  // namespace

void TryRun(const uint8_t source[64], int tolerance, uint16_t paths, const TrialSettings& settings,
            BlockTrial* best) {
  const uint8_t lowest = settings.lowest_colour;
  // Nothing cheaper than one run over the block and its path.
  if (settings.lambda * (kTypeBits + 4 + 4 * (kRunLengthBits + kColourBits)) >= best->cost) return;
  Cut cut, chosen;
  unsigned chosen_path = 16;
  double chosen_cost = best->cost;
  for (unsigned path = 0; path < 16; ++path) {
    if (!((paths >> path) & 1)) continue;
    const uint8_t* order = kRunScanPaths[path];
    const double cost =
        CutPath(source, order, tolerance, lowest, settings.lambda, chosen_cost, &cut);
    if (cost >= chosen_cost) continue;
    chosen_cost = cost;
    chosen_path = path;
    chosen = cut;
  }
  if (chosen_path == 16) return;
  for (int i = 0; i < 64; ++i) chosen.along[i] = source[kRunScanPaths[chosen_path][i]];
  best->cost = chosen_cost;
  best->content = ContentOf(chosen, chosen_path, lowest);
  Draw(chosen, kRunScanPaths[chosen_path], lowest, best->samples);
}

}  // namespace vx
