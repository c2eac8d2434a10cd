#include "player/codec/coefficients.h"

#include <cstring>
#include <initializer_list>

#include "player/codec/scan_tables.h"

namespace vx {

namespace {

// One pass over the list. `set_value(position)` gives a position its value and
// returns false once the block's reading must stop.
template <typename SetValue>
bool WalkList(BitReader& reader, CoefficientList& list, SetValue&& set_value) {
  // Reads a group: a 0 bit sets the position now, a 1 bit defers it to later passes.
  const auto read_group = [&](unsigned start) {
    for (unsigned position = start; position < start + 4; ++position) {
      if (reader.ReadBit()) {
        list.Prepend(position);
      } else if (!set_value(position)) {
        return false;
      }
    }
    return true;
  };
  // Prepended entries wait for the next pass; appended ones are visited in this one.
  for (int i = list.front; i < list.back;) {
    const uint8_t entry = list.entries[i];
    if (entry == 0 || reader.ReadBit() == 0) {
      ++i;
      continue;
    }
    const unsigned position = entry >> 2;
    switch (entry & 3) {
      case 0:
        list.entries[i] = uint8_t((position + 4) << 2 | 1);
        if (!read_group(position)) return false;
        break;
      case 1:
        list.entries[i] = uint8_t(position << 2 | 2);
        list.Append(position + 4, 2);
        list.Append(position + 8, 2);
        list.Append(position + 12, 2);
        break;
      case 2:
        list.entries[i++] = 0;
        if (!read_group(position)) return false;
        break;
      default:
        list.entries[i++] = 0;
        if (!set_value(position)) return false;
        break;
    }
  }
  return true;
}

void ReadDctPasses(BitReader& reader, int16_t coefficients[64]) {
  std::memset(coefficients + 1, 0, 63 * sizeof(int16_t));
  const unsigned passes = reader.Read(4);
  if (passes == 0) return;
  CoefficientList list;
  list.StartWithRoots();
  for (unsigned single : {1, 2, 3}) list.Append(single, 3);
  for (int bit = int(passes) - 1; bit >= 0; --bit) {
    WalkList(reader, list, [&](unsigned scan_position) {
      int32_t value = 1;
      if (bit > 0) value = int32_t(reader.Read(unsigned(bit))) + (1 << bit);
      if (reader.ReadBit()) value = -value;
      coefficients[kCoefficientScan[scan_position]] = int16_t(value);
      return true;
    });
  }
}

void ReadResiduePasses(BitReader& reader, unsigned budget, uint8_t residue[64]) {
  std::memset(residue, 0, 64);
  const unsigned top_bit = reader.Read(3);
  CoefficientList list;
  list.StartWithRoots();
  list.Append(0, 2);
  uint8_t set_order[64];
  unsigned set_count = 0;
  unsigned changes = 0;
  // Applies a change; false once the budget is spent (the change itself still counts).
  const auto change = [&](unsigned raster, uint8_t delta) {
    residue[raster] = uint8_t(residue[raster] + delta);
    return ++changes <= budget;
  };
  for (int bit = int(top_bit); bit >= 0; --bit) {
    const uint8_t mask = uint8_t(1u << bit);
    for (unsigned i = 0; i < set_count; ++i) {
      if (reader.ReadBit() == 0) continue;
      // Away from zero by the sign of the stored 8-bit value (0 counts as positive).
      const uint8_t raster = set_order[i];
      const bool negative = (residue[raster] & 0x80) != 0;
      if (!change(raster, negative ? uint8_t(-mask) : mask)) return;
    }
    const bool more = WalkList(reader, list, [&](unsigned scan_position) {
      const uint8_t raster = kCoefficientScan[scan_position];
      set_order[set_count++] = raster;
      return change(raster, reader.ReadBit() ? uint8_t(-mask) : mask);
    });
    if (!more) return;
  }
}

}  // namespace

// The readers work on a local copy of the reader, which stays in registers: the
// list's byte stores could otherwise alias its fields.
void ReadDctCoefficients(BitReader& stream, int16_t coefficients[64]) {
  BitReader reader = stream;
  ReadDctPasses(reader, coefficients);
  stream = reader;
}

void ReadResidue(BitReader& stream, unsigned budget, uint8_t residue[64]) {
  BitReader reader = stream;
  ReadResiduePasses(reader, budget, residue);
  stream = reader;
}

}  // namespace vx
