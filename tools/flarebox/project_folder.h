// A project folder: the archive's files as they will be packed, with the settings file at
// cfg/settings.cfg, the start movie under data/, an optional settings movie under settings/ and
// an optional player installer at player/distrib.exe.
#pragma once

#include <string>
#include <vector>

#include "saver/app_settings.h"
#include "tools/infs/pack.h"

namespace flarebox {

// The settings of a new project: a fresh identifier, the project's name, its start movie and
// the reference values of every other setting the stub reads.
std::string ReferenceSettings(const std::string& name, const std::string& project_id,
                              const std::string& start_file);

// Creates `folder` (which must not exist or be empty) with the settings file and a copy of the
// movie. Returns the new project identifier. Raises std::runtime_error with what is wrong.
std::string CreateProjectFolder(const std::string& folder, const std::string& name,
                                const std::string& movie);

struct CheckedProject {
  stub::TProjectSettings settings;
  std::vector<infs::tool::PackInput> files;
};

// Reads the project and checks what the screensaver needs of it: the settings file, a
// well-formed Common-ProjID, the start movie, the settings movie and the installer when the
// settings name them, and that every file can be read. Raises std::runtime_error listing
// every problem found.
CheckedProject CheckProjectFolder(const std::string& folder);

}  // namespace flarebox
