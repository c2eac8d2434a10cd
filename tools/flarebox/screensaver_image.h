// Writing a screensaver: a copy of the stub followed by the locator record and the archive, or
// the stub alone with the record and the archive in a ".dat" file beside it. The record carries
// the covered length and the integrity checksum the stub verifies at start-up.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "saver/locator.h"
#include "archive/stream.h"

namespace flarebox {

// Writes an archive at the current position of the stream; returns its size.
using ArchiveWriter = std::function<int64_t(infs::TStream& out)>;

struct ScreensaverLayout {
  std::string stub_path;
  std::string scr_path;
  bool beside_in_dat = false;  // the archive goes to the ".dat" file beside scr_path
};

struct BuiltScreensaver {
  std::string archive_path;  // scr_path, or the ".dat" file
  int64_t archive_size = 0;
  stub::LocatorRecord record;
};

// Raises infs::EFOpenError/EFCreateError/EReadError for files that cannot be read or written,
// and std::runtime_error when the covered bytes exceed what the record can count (4 GiB).
BuiltScreensaver WriteScreensaver(const ScreensaverLayout& layout,
                                  const ArchiveWriter& write_archive);

}  // namespace flarebox
