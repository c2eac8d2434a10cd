/*
 * Holds the one process-wide TStubGlobals, built on the first call, and fills it from the settings
 * once the mode is known.
 */
#include "saver/stub_globals.h"

namespace stub {

TStubGlobals& StubGlobals() {
  static TStubGlobals globals;
  return globals;
}

void ApplyProjectSettings(const TProjectSettings& settings, const ArchiveFileOpener& open,
                          TStubGlobals& globals) {
  globals.ProjectName = settings.Get("Common", "ProjName");
  globals.ProjectId = settings.Get("Common", "ProjID");
  globals.Email = settings.Get("Common", "Email");
  globals.Homepage = settings.Get("Common", "Homepage");
  globals.StorageKey = std::string(kVendorKey) + "\\" + globals.ProjectId;
  globals.StartVars = settings.Get("Flash", "StartVars");
  // Mode must already be set: configure mode shows the settings movie under "settings\\", every
  // other mode the start movie under "data\\".
  globals.MoviePath = globals.Mode == smConfigure
                          ? "settings\\" + settings.Get("Flash", "SCRSettingsFile")
                          : "data\\" + settings.Get("Flash", "StartFile");
  // The header is reset first so that a missing movie leaves it all zero instead of keeping
  // earlier values.
  globals.FlashHeader = {};
  if (infs::StreamPtr movie = open(globals.MoviePath)) {
    ReadMovieHeader(*movie, globals.FlashHeader);
  }
}

}  // namespace stub
