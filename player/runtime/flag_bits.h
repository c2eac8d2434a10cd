// Flag words that flags from several headers meet in: the flags that travel in one word
// must own bits of their own.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>

namespace vx {

// True when no bit belongs to two of `masks`.
constexpr bool BitsDisjoint(std::span<const uint32_t> masks) {
  uint32_t seen = 0;
  for (const uint32_t mask : masks) {
    if ((seen & mask) != 0) return false;
    seen |= mask;
  }
  return true;
}
constexpr bool BitsDisjoint(std::initializer_list<uint32_t> masks) {
  return BitsDisjoint(std::span<const uint32_t>(masks.begin(), masks.size()));
}

constexpr uint32_t BitsOf(std::span<const uint32_t> masks) {
  uint32_t bits = 0;
  for (const uint32_t mask : masks) bits |= mask;
  return bits;
}

static_assert(BitsDisjoint({0x1, 0x6, 0x8}) && !BitsDisjoint({0x1, 0x6, 0x4}));

}  // namespace vx
