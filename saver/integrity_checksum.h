// The integrity checksum that guards the screensaver executable and its archive: a CRC-32
// (reflected polynomial 0xEDB88320) whose register starts at 0xFFF00FFF, over every byte of the
// executable except the 32-byte locator record (or, with a ".dat" file, over the whole
// executable followed by the ".dat" file after its record).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace stub {

struct IntegrityChecksum {
  uint32_t checksum = 0;
  uint64_t covered_length = 0;
};

// Continues a checksum over more bytes; start from kIntegritySeed.
inline constexpr uint32_t kIntegritySeed = 0x000FF000;  // the value for no bytes at all
uint32_t UpdateIntegrityChecksum(uint32_t checksum, std::span<const uint8_t> bytes);

// Raises infs::EFOpenError / infs::EReadError when a file cannot be opened or read.
IntegrityChecksum ComputeIntegrityChecksum(const std::string& exe_path,
                                           const std::optional<std::string>& dat_path,
                                           int64_t record_offset);

}  // namespace stub
