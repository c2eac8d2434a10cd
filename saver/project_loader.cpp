/*
 * Implements the start-up search for the project archive and the loading of its settings.
 * LocateProjectArchive asks FindLocator about the executable itself first and tries the ".dat"
 * beside it only when the executable holds no record. LoadProject then builds the storage through
 * the caller's factory at the located path and base, and reads the settings file from that
 * storage. Only after that does it decide whether a bad checksum ends the program, and it
 * registers the project format last. TReaderProjectStorage forwards each call to a reader whose
 * offsets start at the archive's base.
 */
#include "saver/project_loader.h"

#include <optional>

#include "archive/compression_formats.h"
#include "archive/file_stream.h"

namespace stub {

namespace {

infs::ReaderOptions AtBase(int64_t base) {
  infs::ReaderOptions options;
  options.base_offset = base;
  return options;
}

}  // namespace

TReaderProjectStorage::TReaderProjectStorage(const std::string& archive_path, int64_t base)
    : reader_(archive_path, AtBase(base)) {}

infs::StreamPtr TReaderProjectStorage::OpenStream(std::string_view name) {
  return reader_.OpenStream(name);
}

bool TReaderProjectStorage::Contains(std::string_view name) const {
  return reader_.EntryExists(name);
}

StoragePtr MakeReaderStorage(const std::string& archive_path, int64_t base) {
  return std::make_unique<TReaderProjectStorage>(archive_path, base);
}

std::string DatPathFor(const std::string& exe_path) {
  const std::size_t name_start = exe_path.find_last_of("\\/:") + 1;  // npos + 1 == 0
  const std::size_t dot = exe_path.rfind('.');
  // A dot before the last separator belongs to a folder, not to the name: for "a.b\\c" the dot is
  // at 1 and the name starts at 4, so the result is "a.b\\c.dat", while "app.exe" gives "app.dat".
  const bool has_extension = dot != std::string::npos && dot >= name_start;
  return (has_extension ? exe_path.substr(0, dot) : exe_path) + ".dat";
}

ProjectArchive LocateProjectArchive(const std::string& exe_path) {
  ProjectArchive found;
  // Any result but kNoArchive, good or bad, keeps the executable as the archive's file and skips
  // the ".dat".
  found.integrity = FindLocator(exe_path, std::nullopt, found.base);
  found.path = exe_path;
  if (found.integrity != kNoArchive) return found;
  const std::string dat = DatPathFor(exe_path);
  if (infs::FileExists(dat)) {
    // The path is switched only when the ".dat" exists, so a missing one leaves kNoArchive with
    // the executable's path.
    found.integrity = FindLocator(exe_path, dat, found.base);
    found.path = dat;
  }
  return found;
}

StoragePtr LoadProject(const std::string& exe_path, TProjectSettings& settings,
                       const StorageFactory& make_storage, const FailureReporter& report) {
  const ProjectArchive archive = LocateProjectArchive(exe_path);
  if (archive.integrity == kNoArchive) {
    report(kEmptyStubText);
    return nullptr;
  }
  StoragePtr storage = make_storage(archive.path, archive.base);
  // Whether a bad checksum matters is itself a setting, so the settings come first.
  settings.Load(*storage->OpenStream(kSettingsFile));
  if (archive.integrity == kIntegrityBad && settings.IsOn("Common", "CheckIntegrity")) {
    report(kCorruptText);
    return nullptr;
  }
  infs::RegisterProjectFormat(settings.Get("Common", "ProjID"));
  return storage;
}

}  // namespace stub
