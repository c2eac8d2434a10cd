// Byte layout constants of the INFS archive and of the locator record that announces it.
#pragma once

#include <array>
#include <cstdint>

namespace infs {

// The archive header starts with ".INFS" (any case) and this magic.
inline constexpr char kArchiveSignature[] = ".INFS";
inline constexpr uint32_t kHeaderMagic = 0x06B10903;
// Each directory record starts with "INFS" (any case).
inline constexpr char kEntrySignature[] = "INFS";
// The header fields up to and including InfoOffset; the information block follows directly.
inline constexpr int64_t kFixedHeaderSize = 83;

using FormatGuid = std::array<uint8_t, 16>;

// The 32-byte locator record: a 12-byte marker, covered length (u32), checksum (u32), the marker
// again. The marker's bytes live in saver/locator.cpp only, masked.
inline constexpr std::size_t kLocatorSize = 32;

}  // namespace infs
