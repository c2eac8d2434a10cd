// The shell's process-wide state, written once during start-up from the project settings and
// read by the main form, the preview and the command bridge; and the shell's fixed texts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "saver/app_settings.h"
#include "saver/flash_header.h"
#include "saver/saver_mode.h"
#include "archive/stream.h"

namespace stub {

// Registry key (under the current user) shared by every screensaver built on this stub.
inline constexpr const char* kVendorKey = "SOFTWARE\\Flarebox";
inline constexpr const char* kExitUrlOpenedValue = "ExitURLOpened";
// Caption of the messages shown before the project is known.
inline constexpr const char* kVendorCaption = "Flarebox";
inline constexpr const char* kDefaultScaleMode = "showAll";

struct TStubGlobals {
  TSaverMode Mode = smConfigure;
  int32_t PreviewParent = 0;
  std::string ProjectName;
  std::string ProjectId;
  std::string Email;
  std::string Homepage;
  std::string StorageKey;        // kVendorKey + "\" + ProjectId: the movie's persistent store
  std::string StartVars;         // handed to the control as FlashVars
  std::string MoviePath;         // archive-relative path of the movie to show
  FlashMovieHeader FlashHeader;  // all zero when the archive has no file at MoviePath
};

TStubGlobals& StubGlobals();

// Opens an archive file for reading; null when the archive has no file of that name.
using ArchiveFileOpener = std::function<infs::StreamPtr(const std::string& name)>;

// Fills `globals` (whose Mode is already set) from `settings` and reads the header of the movie
// to show through `open`.
void ApplyProjectSettings(const TProjectSettings& settings, const ArchiveFileOpener& open,
                          TStubGlobals& globals);

}  // namespace stub
