// Loading the project at start-up: find the archive (in the running executable, else in the
// ".dat" file beside it), check the integrity checksum, read the settings, and register the
// project's content key. The archive is reached through a storage object the caller makes:
// the file storage handler in the program, a plain archive reader in the tools and tests.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "saver/app_settings.h"
#include "saver/locator.h"
#include "archive/reader.h"
#include "archive/stream.h"

namespace stub {

inline constexpr const char* kSettingsFile = "cfg\\settings.cfg";
inline constexpr const char* kEmptyStubText = "This is an empty Flarebox Stub file.";
inline constexpr const char* kCorruptText = "The program is corrupt and cannot be executed!";

class TProjectStorage {
 public:
  virtual ~TProjectStorage() = default;
  // Raises the reader's error when the archive has no such file.
  virtual infs::StreamPtr OpenStream(std::string_view name) = 0;
  virtual bool Contains(std::string_view name) const = 0;
  // A stream of the file, or null when the archive has none of that name.
  infs::StreamPtr OpenIfPresent(std::string_view name) {
    return Contains(name) ? OpenStream(name) : nullptr;
  }
};

using StoragePtr = std::unique_ptr<TProjectStorage>;
// Makes the storage over the archive at `base` in the file `archive_path`.
using StorageFactory = std::function<StoragePtr(const std::string& archive_path, int64_t base)>;
// Shows a failure text to the user (captioned "Flarebox": the project is not known yet).
using FailureReporter = std::function<void(const std::string& text)>;

// Storage over a plain archive reader.
class TReaderProjectStorage final : public TProjectStorage {
 public:
  TReaderProjectStorage(const std::string& archive_path, int64_t base);
  infs::StreamPtr OpenStream(std::string_view name) override;
  bool Contains(std::string_view name) const override;

 private:
  infs::TINFSFileReader reader_;
};
StoragePtr MakeReaderStorage(const std::string& archive_path, int64_t base);

// `exe_path` with its extension replaced by ".dat" (added when it has none).
std::string DatPathFor(const std::string& exe_path);

struct ProjectArchive {
  IntegrityResult integrity = kNoArchive;
  std::string path;  // the file holding the archive: the executable or its ".dat"
  int64_t base = 0;  // where the archive begins in it
};
// Raises infs::EFOpenError / EReadError when a file cannot be read.
ProjectArchive LocateProjectArchive(const std::string& exe_path);

// The storage of the loaded project, or null when the program must end (the reason has gone to
// `report`). Fills `settings`, and registers compression format 10 with the key of
// Common-ProjID. Errors of reading the files or the settings pass on to the caller.
StoragePtr LoadProject(const std::string& exe_path, TProjectSettings& settings,
                       const StorageFactory& make_storage, const FailureReporter& report);

}  // namespace stub
