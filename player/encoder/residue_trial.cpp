/*
 * Tries a block as its displaced prediction plus only some of the sample differences. The cost is
 * the squared error of the dropped differences plus lambda times the bits, and `best` is replaced
 * only when that cost is lower.
 */
#include "player/encoder/residue_trial.h"

#include <algorithm>
#include <cmath>

#include "player/encoder/coefficient_writer.h"

namespace vx {

namespace {

constexpr unsigned kMostChanges = 128;  // a 7-bit budget allows this many
constexpr double kBitsPerValue = 6;     // what keeping a difference costs, roughly

}  // namespace

bool TryResidue(const uint8_t source[64], const uint8_t prediction[64],
                const TrialSettings& settings, ResidueTrial* best) {
  // With lambda 10, worth is 60: a difference of 7 (49) goes into the error, and one of 8 (64) is
  // kept.
  const int worth = int(settings.lambda * kBitsPerValue);
  ResidueContent residue;
  double error = 0;
  bool any = false;
  for (int k = 0; k < 64; ++k) {
    // Sums wrap modulo 256, so the shorter way round is taken.
    const int difference = std::max(-127, int(int8_t(uint8_t(source[k] - prediction[k]))));
    if (difference * difference <= worth) {
      error += difference * difference;
      continue;
    }
    residue.values[k] = int8_t(difference);
    any = true;
  }
  if (!any) return false;
  const unsigned changes = ResidueChanges(residue.values.data());
  // Checked before ResidueBits is counted: if the dropped error alone reaches `best`, no residue
  // can win.
  if (changes > kMostChanges || error >= best->cost) return false;
  residue.budget = changes - 1;
  const double cost =
      error + settings.lambda *
                  (kTypeBits + 7 + double(ResidueBits(residue.budget, residue.values.data())));
  if (cost >= best->cost) return false;
  best->cost = cost;
  best->residue = residue;
  return true;
}

}  // namespace vx
