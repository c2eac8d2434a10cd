// Finding the locator record that announces the archive: inside the executable (the lowest
// offset from 4,064 on that still leaves at least one byte of archive after the record), or at
// offset 0 of a ".dat" file beside it. The record's integrity checksum decides the result.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace stub {

enum IntegrityResult : int {
  kNoArchive = 0,
  kIntegrityGood = 1,
  kIntegrityBad = -1,
};

struct LocatorRecord {
  uint32_t covered_length = 0;
  uint32_t checksum = 0;
};

// The first offset the search in an executable examines.
inline constexpr int64_t kFirstLocatorOffset = 4064;

// True when `bytes` begin with the 12-byte marker of a locator record.
bool IsLocatorMarker(std::span<const uint8_t> bytes);
// True when `bytes` (at least 32) begin with a locator record; fills `record`.
bool ParseLocatorRecord(std::span<const uint8_t> bytes, LocatorRecord& record);
// The 32 bytes of a record, for writers of screensaver files.
void WriteLocatorRecord(const LocatorRecord& record, std::span<uint8_t, 32> out);

// Offset of the first record in an executable, or -1. Raises infs::EFOpenError/EReadError.
int64_t SearchExecutable(const std::string& exe_path, LocatorRecord& record);

// Looks for the record in `exe_path`, or at offset 0 of `dat_path` when one is given, then
// checks the checksum. `archive_base` receives the offset just after the record.
IntegrityResult FindLocator(const std::string& exe_path, const std::optional<std::string>& dat_path,
                            int64_t& archive_base);

}  // namespace stub
