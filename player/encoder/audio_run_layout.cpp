/*
 * Chooses how quantised coefficients 2..N-1 are split into runs and writes them. CheapestAudioRuns
 * first groups the coefficients into units of eight, noting each unit's widest magnitude and
 * nonzero count. Working back from the end, it finds for every unit the cheapest run starting
 * there: either one unit or a coded length from kAudioRunLengths, counted in units. WriteAudioRuns
 * then emits each run's header and its values.
 */
#include "player/encoder/audio_run_layout.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <limits>

#include "player/codec/audio_layout.h"

namespace vx {
namespace {

constexpr uint32_t kUnit = 8;  // coefficients per run-length unit
// Coefficients 0 and 1 are written by the caller as separate floats, so runs start at 2.
constexpr uint32_t kFirst = 2;

struct Unit {
  uint32_t width = 0;    // bits of the largest magnitude
  uint32_t nonzero = 0;  // values that carry a sign bit
  uint32_t count = 0;    // coefficients (the last unit may be short)
};

// A run costs a 1-bit flag, a 4-bit code for coded lengths, a 4-bit width, then width bits per
// coefficient and one sign bit per nonzero one. Width 3 over eight coefficients with five nonzero
// costs 5 + 24 + 5 = 34 bits.
uint32_t RunBits(uint32_t width, uint32_t count, uint32_t nonzero, bool long_run) {
  const uint32_t header = (long_run ? 5 : 1) + 4;
  return width == 0 ? header : header + width * count + nonzero;
}

}  // namespace

std::vector<AudioRun> CheapestAudioRuns(const int32_t* values, uint32_t length) {
  // Rounded up: a length of 20 leaves 18 coefficients, in units of 8, 8 and 2.
  const uint32_t unit_count = (length - kFirst + kUnit - 1) / kUnit;
  std::vector<Unit> units(unit_count);
  for (uint32_t j = kFirst; j < length; ++j) {
    Unit& unit = units[(j - kFirst) / kUnit];
    const uint32_t magnitude = static_cast<uint32_t>(std::abs(values[j]));
    unit.width = std::max<uint32_t>(unit.width, std::bit_width(magnitude));
    unit.nonzero += magnitude != 0;
    ++unit.count;
  }

  // best[u]: fewest bits for units u..end; choice[u]: the run code taken there (-1: 8).
  constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
  std::vector<uint32_t> best(unit_count + 1, kNone);
  std::vector<int> choice(unit_count, -1);
  best[unit_count] = 0;
  for (uint32_t u = unit_count; u-- > 0;) {
    for (int code = -1; code < 16; ++code) {
      const uint32_t span = code < 0 ? 1 : kAudioRunLengths[code];
      const uint32_t last = std::min(u + span, unit_count);
      uint32_t width = 0, count = 0, nonzero = 0;
      for (uint32_t v = u; v < last; ++v) {
        width = std::max(width, units[v].width);
        count += units[v].count;
        nonzero += units[v].nonzero;
      }
      // best[last] is already final, because last lies past u and units are filled from the end.
      const uint32_t bits = RunBits(width, count, nonzero, code >= 0) + best[last];
      if (bits < best[u]) {
        best[u] = bits;
        choice[u] = code;
      }
      if (last == unit_count) break;  // longer runs end at N as well
    }
  }

  std::vector<AudioRun> runs;
  for (uint32_t u = 0; u < unit_count;) {
    const int code = choice[u];
    const uint32_t last = std::min(u + (code < 0 ? 1 : kAudioRunLengths[code]), unit_count);
    uint32_t width = 0;
    for (uint32_t v = u; v < last; ++v) width = std::max(width, units[v].width);
    // The end is capped at length so a short last unit is not overrun.
    runs.push_back({kFirst + u * kUnit, std::min(kFirst + last * kUnit, length), code, width});
    u = last;
  }
  return runs;
}

void WriteAudioRuns(const std::vector<AudioRun>& runs, const int32_t* values, BitWriter& writer) {
  for (const AudioRun& run : runs) {
    if (run.code < 0) {
      writer.Write(0, 1);
    } else {
      writer.Write(1, 1);
      writer.Write(static_cast<uint32_t>(run.code), 4);
    }
    // Magnitudes up to 32767 need at most 15 bits, so the width fits this 4-bit field.
    writer.Write(run.width, 4);
    if (run.width == 0) continue;
    for (uint32_t j = run.start; j < run.end; ++j) {
      const int32_t value = values[j];
      writer.Write(static_cast<uint32_t>(std::abs(value)), run.width);
      if (value != 0) writer.Write(value < 0 ? 1 : 0, 1);
    }
  }
}

}  // namespace vx
