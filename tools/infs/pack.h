// Packing files into an archive: the inputs on disk and their archive names, and the writer
// loop. Shared by the archive tool and the screensaver builder.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "archive/stream.h"
#include "archive/writer.h"

namespace infs::tool {

inline constexpr const char* kSettingsEntry = "cfg\\settings.cfg";

struct PackInput {
  std::string name;  // archive name, 8-bit, backslash-separated
  std::string path;  // file on disk
};

// Files of the inputs: a file under its own name, a folder's files (recursively, in name order)
// under their paths relative to it. Raises EFOpenError for an input that is neither.
std::vector<PackInput> CollectInputs(const std::vector<std::string>& inputs);

// The compression format an entry is stored in.
using FormatChooser = std::function<uint8_t(const std::string& name)>;

// Writes the archive at the current position of `out`. `added` hears of each entry once written.
// Returns the archive's size.
int64_t WriteArchive(TStream& out, const std::vector<PackInput>& files, WriterOptions options,
                     const FormatChooser& format_of,
                     const std::function<void(const INFS_FileEntryRecord&)>& added = {});

}  // namespace infs::tool
