// Codes one plane of a frame: chooses every block's type by rate and distortion
// (against the previous picture's reconstruction for inter frames) and writes the
// plane's stream, keeping what a decoder will rebuild as the next reference.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "player/encoder/block_modes.h"
#include "player/encoder/motion_search.h"
#include "player/encoder/plane_writer.h"

namespace vx {

// What the blocks of a coding were: by kind, how many, the bits the choice of modes
// reckoned them at (its estimate: bundle values are coded later, with trees chosen per
// plane) and the squared error they leave. A SCALED area counts as four blocks.
enum BlockKind : int {
  kKindSkip,
  kKindMotion,
  kKindResidue,
  kKindInter,
  kKindIntra,
  kKindFill,
  kKindPattern,
  kKindRun,
  kKindRaw,
  kKindScaled,
  kBlockKindCount
};
const char* BlockKindName(BlockKind kind);
struct BlockKindFigures {
  uint32_t blocks = 0;
  double bits = 0;
  double squared_error = 0;
};
using BlockTally = std::array<BlockKindFigures, kBlockKindCount>;
void AddTally(const BlockTally& more, BlockTally* sum);

struct PlaneCoding {
  double lambda = 1;
  unsigned quantiser = 0;               // the quantiser the rate control asks for
  unsigned quantiser_spread = 0;        // quantisers this far either side are tried too
  unsigned inter_quantiser_spread = 0;  // the same for INTER blocks
  bool key = false;                     // no block may read the previous picture
  bool older_colours = false;
  bool try_scaled = true;
  bool try_pattern = true;
  bool try_raw = true;
  uint16_t run_paths = 0xFFFF;  // bit k: RUN blocks may take scan path k
  bool try_residue = true;
  bool reduce_levels = false;  // DCT levels chosen by rate and distortion
  MotionSearchSettings search;
};

class PlaneEncoder {
 public:
  // Sizes are the plane's stored sizes (multiples of 8).
  PlaneEncoder(uint32_t width, uint32_t height);

  // `source`: width x height samples, rows of `width`. Returns the plane's stream,
  // good until the next call. It is coded against the reconstruction last kept (zeros
  // before any), so a plane can be coded again at other settings until one is kept.
  const std::vector<uint8_t>& Encode(const uint8_t* source, const PlaneCoding& coding);
  // The last reconstruction becomes the reference of the next Encode.
  void Keep() { keep_ = true; }
  // What a decoder rebuilds from the last stream (zeros before the first).
  const std::vector<uint8_t>& reconstruction() const { return writer_.picture(); }
  uint32_t width() const { return width_; }
  uint32_t height() const { return height_; }
  // The blocks of the last coding, by kind; `source` is what it coded. Worked out on
  // demand, so that codings tried and dropped cost nothing.
  BlockTally Tally(const uint8_t* source) const;

 private:
  struct Decision {
    enum Kind : uint8_t {
      kSkip,
      kMotion,
      kResidue,
      kInter,
      kDraw,
      kScaled,
      kScaledRepeat,
      kCovered
    };
    Kind kind = kSkip;
    MotionVector motion;
    BlockContent content;
    ResidueContent residue;
    double cost = 0;
  };

  void DecideBlock(const uint8_t* source, uint32_t x, uint32_t y, const PlaneCoding& coding,
                   Decision* decision);
  // SKIP, MOTION and INTER, best kept in `decision`.
  void DecideInter(const uint8_t block[64], uint32_t x, uint32_t y, const PlaneCoding& coding,
                   Decision* decision);
  void TryScaled(const uint8_t* source, uint32_t x, uint32_t y, const PlaneCoding& coding);
  void Emit(PlaneWriter& writer) const;
  static BlockKind KindOf(const Decision& decision);
  Decision& at(uint32_t x, uint32_t y) { return decisions_[(y / 8) * (width_ / 8) + x / 8]; }
  const Decision& at(uint32_t x, uint32_t y) const {
    return decisions_[(y / 8) * (width_ / 8) + x / 8];
  }

  uint32_t width_, height_;
  PlaneWriter writer_;  // its reference is the reconstruction coded against
  bool keep_ = false;
  std::vector<uint8_t> stream_;
  std::vector<Decision> decisions_;
  std::optional<MotionSearch> search_;  // in the reconstruction being coded against
  double lambda_ = 1;                   // of the last coding
};

}  // namespace vx
