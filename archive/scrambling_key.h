// The scrambling key of compression format 10: 256 bytes derived from the project identifier
// text, XORed over the stored bytes so that the byte at stored offset p meets key[p mod 256].
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace infs {

using ScramblingKey = std::vector<uint8_t>;  // 256 bytes, or empty for no scrambling

ScramblingKey DeriveScramblingKey(std::string_view project_id);

// XORs `data`, which lies at `offset` in the stored bytes, with the key (no-op for an empty key).
// The operation is its own inverse.
void ApplyScramblingKey(std::span<uint8_t> data, std::span<const uint8_t> key, int64_t offset);

}  // namespace infs
