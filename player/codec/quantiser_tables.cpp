/*
 * Builds, at compile time, 16 intra and 16 inter factor tables. Each is its base table multiplied
 * by the ratio in kScales and rounded to nearest. Row 0 of table 15 is then replaced by stored
 * values. The lookups mask the index to 4 bits, so any unsigned value selects one of the 16
 * tables.
 */
#include "player/codec/quantiser_tables.h"

namespace vx {

namespace {

using Table = int32_t[64];

// The factors of intra quantiser 0, since its scale is 1/1.
constexpr Table kIntraBase = {
    65536,  90901,  85627,  91511,  65536,  61146,  48768, 24862,  //
    124989, 173365, 192998, 160332, 147714, 98203,  67644, 42322,  //
    144495, 200421, 181800, 163616, 139144, 121939, 83993, 42819,  //
    130042, 180374, 169909, 147250, 163757, 128663, 88625, 38536,  //
    118784, 164758, 144495, 130042, 151552, 109419, 75369, 36163,  //
    102983, 129450, 121939, 143800, 119074, 88499,  60959, 30189,  //
    77586,  122988, 115852, 104264, 84236,  66184,  57585, 29357,  //
    51984,  72104,  85638,  74415,  63285,  61265,  42200, 25879,
};

constexpr Table kInterBase = {
    65536,  96582,  90979,  86695,  73728,  57928, 42118, 21472,  //
    107945, 149724, 148460, 133610, 113626, 89276, 61494, 32917,  //
    112385, 155883, 146839, 132151, 112385, 92505, 63719, 32484,  //
    105961, 146971, 138444, 124596, 110777, 87037, 59952, 30563,  //
    94208,  130670, 123089, 110777, 98304,  77237, 53202, 28252,  //
    77237,  107131, 100915, 94605,  83673,  65742, 45284, 23085,  //
    55418,  83017,  78200,  70378,  59852,  47025, 33591, 17125,  //
    31642,  43889,  44296,  39865,  33903,  27525, 18960, 10289,
};

// Quantiser k scales quantiser 0 by numerator / denominator.
struct Scale {
  int64_t numerator;
  int64_t denominator;
};
// Entry q is the ratio applied to every base factor to make quantiser q.
constexpr Scale kScales[16] = {{1, 1},  {4, 3},  {5, 3},  {2, 1}, {8, 3},  {7, 2},
                               {4, 1},  {5, 1},  {6, 1},  {8, 1}, {12, 1}, {17, 1},
                               {22, 1}, {28, 1}, {34, 1}, {44, 1}};

// Row 0 of quantiser 15 is stored as the format has it, not as the scale rounds it.
constexpr int32_t kIntraTopRow15[8] = {2883584, 3999646, 3767584, 4026499,
                                       2883584, 2690421, 2145804, 1093921};
constexpr int32_t kInterTopRow15[8] = {2883584, 4249624, 4003058, 3814578,
                                       3244032, 2548820, 1853194, 944750};

struct Tables {
  int32_t factors[16][64];
};

constexpr Tables MakeTables(const Table& base, const int32_t (&top_row_15)[8]) {
  Tables tables{};
  for (int q = 0; q < 16; ++q) {
    const Scale s = kScales[q];
    for (int k = 0; k < 64; ++k) {
      // Rounded to nearest, halves up.
      tables.factors[q][k] =
          int32_t((2 * s.numerator * base[k] + s.denominator) / (2 * s.denominator));
    }
  }
  // Only these 8 factors are replaced; the other 56 factors of quantiser 15 keep their scaled
  // values.
  for (int k = 0; k < 8; ++k) tables.factors[15][k] = top_row_15[k];
  return tables;
}

constexpr Tables kIntra = MakeTables(kIntraBase, kIntraTopRow15);
constexpr Tables kInter = MakeTables(kInterBase, kInterTopRow15);

}  // namespace

const int32_t* IntraQuantiser(unsigned quantiser) {
  // Masking with 15 keeps any index within the 16 tables.
  return kIntra.factors[quantiser & 15];
}
const int32_t* InterQuantiser(unsigned quantiser) {
  return kInter.factors[quantiser & 15];
}

}  // namespace vx
