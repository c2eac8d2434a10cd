/*
 * Writes DCT coefficients and residues as bit-plane passes over magnitudes in scan order, from the
 * top bit down. ListWriter keeps a list of regions still to test. A region found significant
 * splits within the same pass into smaller regions, groups of four and single positions. Each
 * writer is a template run with either a BitWriter or BitCount, so the counted length matches the
 * written one bit for bit.
 */
#include "player/encoder/coefficient_writer.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <stdexcept>

#include "player/codec/scan_tables.h"

namespace vx {

namespace {

int TopBit(unsigned magnitude) {
  return int(std::bit_width(magnitude)) - 1;
}

// Takes the place of a BitWriter where only the length of a stream is wanted.
struct BitCount {
  size_t bits = 0;
  void Write(uint32_t, unsigned n) { bits += n; }
};

// The writing twin of the reader's coefficient list. Magnitudes are by scan position.
template <typename Out>
class ListWriter {
 public:
  // pairs[64] and [65] stay zero, so the last positions compare against zeros; largest4_[40]
  // becomes the largest of magnitudes 40..43.
  ListWriter(Out& out, const unsigned (&magnitude)[64]) : out_(out), magnitude_(magnitude) {
    // The largest of the four magnitudes from s on, so that a region is a few looks.
    unsigned pairs[66] = {};
    for (unsigned s = 0; s < 63; ++s) pairs[s] = std::max(magnitude[s], magnitude[s + 1]);
    pairs[63] = magnitude[63];
    for (unsigned s = 0; s < 64; ++s) largest4_[s] = std::max(pairs[s], pairs[s + 2]);
  }

  void Append(unsigned position, unsigned mode) {
    // An entry packs position << 2 with its mode: 0 covers 20 positions, 1 covers 16, 2 a group of
    // four, 3 a single position.
    entries_[back_++] = uint8_t(position << 2 | mode);
  }

  // One pass at bit `bit`. `set_value(position)` writes a value's bits and returns
  // false when the block's stream ends there.
  template <typename SetValue>
  bool Pass(int bit, SetValue&& set_value) {
    threshold_ = 1u << bit;
    const auto write_group = [&](unsigned start) {
      for (unsigned position = start; position < start + 4; ++position) {
        const bool now = Significant(position);
        // A 1 flags a position still below the threshold. It is pushed at the front as a single,
        // behind the point this pass has reached, so the next pass tests it again.
        out_.Write(!now, 1);
        if (!now) {
          entries_[--front_] = uint8_t(position << 2 | 3);
        } else if (!set_value(position)) {
          return false;
        }
      }
      return true;
    };
    for (int i = front_; i < back_;) {
      const uint8_t entry = entries_[i];
      // Zero marks a spent entry; no live entry is zero, since mode 0 is only ever appended at
      // positions 4, 24 and 44.
      if (entry == 0) {
        ++i;
        continue;
      }
      const unsigned position = entry >> 2, mode = entry & 3;
      const bool any = RegionSignificant(position, mode);
      out_.Write(any, 1);
      if (!any) {
        ++i;
        continue;
      }
      // i is not advanced after a split, so the smaller region now in slot i is tested at once.
      // Groups appended at back_ are still reached in this pass, because the loop rereads back_.
      if (mode == 0) {
        entries_[i] = uint8_t((position + 4) << 2 | 1);
        if (!write_group(position)) return false;
      } else if (mode == 1) {
        entries_[i] = uint8_t(position << 2 | 2);
        Append(position + 4, 2);
        Append(position + 8, 2);
        Append(position + 12, 2);
      } else {
        entries_[i++] = 0;
        if (mode == 2 ? !write_group(position) : !set_value(position)) return false;
      }
    }
    return true;
  }

 private:
  // A value whose top bit is at or above the pass bit; positions are visited once.
  bool Significant(unsigned position) const { return magnitude_[position] >= threshold_; }

  bool RegionSignificant(unsigned position, unsigned mode) const {
    static constexpr unsigned kRegionSize[4] = {20, 16, 4, 1};
    if (mode == 3) return Significant(position);
    const unsigned end = std::min(64u, position + kRegionSize[mode]);
    for (unsigned q = position; q < end; q += 4) {
      if (largest4_[q] >= threshold_) return true;
    }
    return false;
  }

  Out& out_;
  const unsigned (&magnitude_)[64];
  unsigned largest4_[64];  // the largest of magnitude_[s..s+3]
  uint8_t entries_[128] = {};
  int front_ = 64;
  int back_ = 64;
  unsigned threshold_ = 1;  // 1 << the pass bit
};

// Magnitudes by scan position of the values (raster order) from scan position
// `first` on; returns the largest.
template <typename Value>
unsigned ScanMagnitudes(const Value* values, unsigned first, unsigned (&magnitude)[64]) {
  unsigned largest = 0;
  for (unsigned s = first; s < 64; ++s) {
    magnitude[s] = unsigned(std::abs(int(values[kCoefficientScan[s]])));
    largest = std::max(largest, magnitude[s]);
  }
  return largest;
}

template <typename Out>
void WriteDct(Out& out, const int16_t coefficients[64]) {
  unsigned magnitude[64] = {};
  const unsigned largest = ScanMagnitudes(coefficients, 1, magnitude);
  // The pass count travels in 4 bits, and 32767 needs 15 passes, the most that fit.
  if (largest > 32767) throw std::invalid_argument("coefficient magnitude above 32767");
  const int passes = TopBit(largest) + 1;
  out.Write(unsigned(passes), 4);
  // All-zero AC values cost only the 4-bit count, since TopBit(0) is -1.
  if (passes == 0) return;
  ListWriter<Out> list(out, magnitude);
  for (unsigned start : {4, 24, 44}) list.Append(start, 0);
  for (unsigned single : {1, 2, 3}) list.Append(single, 3);
  for (int bit = passes - 1; bit >= 0; --bit) {
    list.Pass(bit, [&](unsigned s) {
      // A value first significant at pass bit b has its top bit at b, so the rest fits in b bits:
      // magnitude 5 at bit 2 sends 1 in two bits, then its sign.
      if (bit > 0) out.Write(magnitude[s] - (1u << bit), unsigned(bit));
      out.Write(coefficients[kCoefficientScan[s]] < 0, 1);
      return true;
    });
  }
}

template <typename Out>
void WriteResidueTo(Out& out, unsigned budget, const int8_t residue[64]) {
  unsigned magnitude[64] = {};
  const unsigned largest = ScanMagnitudes(residue, 0, magnitude);
  if (largest > 127) throw std::invalid_argument("residue magnitude above 127");
  // Each set bit of every magnitude is one change; writing stops right after the change that
  // passes the budget, so at most budget + 1 changes are sent.
  if (budget + 1 < ResidueChanges(residue)) throw std::invalid_argument("residue budget too small");
  const int top = largest == 0 ? 0 : TopBit(largest);
  out.Write(unsigned(top), 3);
  ListWriter<Out> list(out, magnitude);
  for (unsigned start : {4, 24, 44}) list.Append(start, 0);
  // Unlike the DCT list, positions 0..3 start as one group, so scan position 0 is coded too.
  list.Append(0, 2);
  unsigned set_order[64];
  unsigned set_count = 0;
  unsigned changes = 0;
  const auto change = [&] { return ++changes <= budget; };
  for (int bit = top; bit >= 0; --bit) {
    for (unsigned i = 0; i < set_count; ++i) {
      // Values already significant get one refinement bit per later pass, in the order they became
      // significant; a new value sends only its sign. Magnitude 5 thus uses two changes, its top
      // bit at pass 2 and a refinement 1 at pass 0.
      const bool refine = (magnitude[set_order[i]] >> bit) & 1;
      out.Write(refine, 1);
      if (refine && !change()) return;
    }
    const bool more = list.Pass(bit, [&](unsigned s) {
      set_order[set_count++] = s;
      out.Write(residue[kCoefficientScan[s]] < 0, 1);
      return change();
    });
    if (!more) return;
  }
}

}  // namespace

void WriteDctCoefficients(BitWriter& out, const int16_t coefficients[64]) {
  WriteDct(out, coefficients);
}

size_t DctCoefficientBits(const int16_t coefficients[64]) {
  BitCount count;
  WriteDct(count, coefficients);
  return count.bits;
}

void WriteResidue(BitWriter& out, unsigned budget, const int8_t residue[64]) {
  WriteResidueTo(out, budget, residue);
}

size_t ResidueBits(unsigned budget, const int8_t residue[64]) {
  BitCount count;
  WriteResidueTo(count, budget, residue);
  return count.bits;
}

unsigned ResidueChanges(const int8_t residue[64]) {
  unsigned changes = 0;
  for (int k = 0; k < 64; ++k) {
    const unsigned magnitude = unsigned(std::abs(int(residue[k])));
    if (magnitude != 0) changes += unsigned(std::popcount(magnitude));
  }
  return changes;
}

}  // namespace vx
