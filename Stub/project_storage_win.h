// The project's archive as the running screensaver reaches it: through the one file storage
// handler, which also serves the archive's files to the Flash control. Windows only.
#pragma once

#include <memory>
#include <string>

#include "saver/project_loader.h"
#include "archive/file_storage_handler_win.h"

namespace stub {

class THandlerProjectStorage final : public TProjectStorage {
 public:
  THandlerProjectStorage(const std::string& archive_path, int64_t base);
  infs::StreamPtr OpenStream(std::string_view name) override;
  // True when the shadow-directory path of `name` is a file of the archive.
  bool Contains(std::string_view name) const override;
  infs::TFileStorageHandler& handler() { return handler_; }

 private:
  infs::TFileStorageHandler handler_;
};

// The handler of the loaded project; null before LoadProject and after FreeFileStorage.
infs::TFileStorageHandler* FileStorage();
// Loads the project of the running executable and keeps its storage. False when the program
// must end (the reason was shown, captioned "Flarebox").
bool LoadProject();
// Fills the shell's globals from the settings (the mode is set already).
void ApplyProjectSettings();
void FreeFileStorage();

}  // namespace stub
