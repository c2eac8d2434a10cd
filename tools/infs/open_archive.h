// Opening the archive a command names: a bare archive, or a screensaver executable or ".dat"
// file whose locator record announces it, found the way the screensaver finds it.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "saver/locator.h"
#include "archive/reader.h"
#include "tools/infs/arguments.h"

namespace infs::tool {

struct OpenedArchive {
  std::unique_ptr<TINFSFileReader> reader;
  // Set when a locator record was used: good, bad, or unknown (a ".dat" without its executable).
  std::optional<std::string> integrity;
};

// Honours --base N and --project-id ID. Without --project-id the key of format 10 comes from
// the archive's own "cfg\settings.cfg" (Common-ProjID), when it has one.
OpenedArchive OpenArchive(const std::string& path, const Arguments& arguments);

// Registers format 10 for `project_id` unless a key is registered already.
void UseProjectId(const std::string& project_id);

}  // namespace infs::tool
