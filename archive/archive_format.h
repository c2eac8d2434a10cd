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

// The 32-byte locator record: marker, covered length (u32), checksum (u32), marker. The marker
// "~CONTREGION~" is kept as three little-endian words so that it never stands as one string in
// the program image, which would otherwise be found by the search for it.
inline constexpr std::size_t kLocatorSize = 32;
inline constexpr std::size_t kLocatorMarkerSize = 12;
inline constexpr uint32_t kLocatorMarkerWords[3] = {0x4E4F437E, 0x47455254, 0x7E4E4F49};

}  // namespace infs
