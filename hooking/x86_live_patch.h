// Writing over code that other threads may be running at that moment. Whatever a thread
// fetches while the write is under way is the old code, the new code, or a two-byte jump
// to itself at the start that holds the thread until the new code is complete.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vx {

// Writes `count` bytes (at least 2) at `code`, then `fill` up to `total` bytes; the memory
// must be writable. When [code, code + total) lies inside one aligned 8-byte word, one
// locked 8-byte compare-exchange makes all of it live at once. Otherwise the first two
// bytes become EB FE (jump to itself) in one locked store, the rest is written behind
// them, and a last locked store puts the first two bytes of `bytes` in place. False, with
// nothing written, unless 2 <= count <= total <= 64.
bool WriteLiveCode(uint8_t* code, const uint8_t* bytes, size_t count, uint8_t fill, size_t total);

}  // namespace vx
