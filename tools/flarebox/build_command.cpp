#include "tools/flarebox/build_command.h"

#include <filesystem>
#include <stdexcept>

#include "saver/locator.h"
#include "saver/project_loader.h"
#include "archive/archive_names.h"
#include "archive/compression_formats.h"
#include "archive/file_stream.h"
#include "archive/scrambling_key.h"
#include "archive/writer.h"
#include "tools/flarebox/project_folder.h"
#include "tools/infs/pack.h"

namespace flarebox {
namespace {

namespace fs = std::filesystem;

constexpr const char* kInstallerEntry = "player\\distrib.exe";

// The stub must be a plain stub: big enough for the record to sit where the search begins, and
// carrying no project of its own (its record would be found first).
void CheckStub(const std::string& stub_path) {
  if (!fs::is_regular_file(stub_path)) {
    throw std::runtime_error("no stub at " + stub_path + " (give --stub PATH)");
  }
  if (fs::file_size(stub_path) < static_cast<uintmax_t>(stub::kFirstLocatorOffset)) {
    throw std::runtime_error(stub_path + " is too small to be the screensaver stub");
  }
  stub::LocatorRecord record;
  if (stub::SearchExecutable(stub_path, record) >= 0) {
    throw std::runtime_error(stub_path + " already carries a project; use the empty stub");
  }
}

void CheckOutputs(const ScreensaverLayout& layout) {
  std::error_code error;
  if (fs::equivalent(layout.stub_path, layout.scr_path, error)) {
    throw std::runtime_error("the output would overwrite the stub " + layout.stub_path);
  }
}

// Registers the project's key, refusing a different key already registered in this process.
void UseProjectKey(const std::string& project_id) {
  infs::RegisterProjectFormat(project_id);
  const infs::INFS_CompressionFormatItem& format =
      infs::RequireCompressionFormat(infs::kProjectFormat);
  if (format.key != infs::DeriveScramblingKey(project_id)) {
    throw std::runtime_error("another project's key is in use; build one project at a time");
  }
}

uint8_t FormatOf(const std::string& name) {
  // The stub reads its settings before it knows the key; the installer gains nothing from it.
  if (infs::SameArchiveName(name, infs::tool::kSettingsEntry) ||
      infs::SameArchiveName(name, kInstallerEntry)) {
    return infs::kZLibFormat;
  }
  return infs::kProjectFormat;
}

void RemoveOutputs(const ScreensaverLayout& layout) {
  infs::DeleteFileAt(layout.scr_path);
  if (layout.beside_in_dat) infs::DeleteFileAt(stub::DatPathFor(layout.scr_path));
}

}  // namespace

BuiltScreensaver BuildScreensaver(const std::string& folder, const ScreensaverLayout& layout,
                                  std::ostream& progress) {
  const CheckedProject project = CheckProjectFolder(folder);
  CheckStub(layout.stub_path);
  CheckOutputs(layout);
  UseProjectKey(project.settings.Get("Common", "ProjID"));
  infs::WriterOptions options;
  options.project_title = project.settings.Get("Common", "ProjName");
  options.created_at = infs::CurrentArchiveTime();
  const auto report = [&progress](const infs::INFS_FileEntryRecord& entry) {
    progress << "  " << entry.name << ": " << entry.size << " bytes, stored in "
             << (entry.data_end - entry.data_start) << " (format " << int{entry.compression}
             << ")\n";
  };
  try {
    return WriteScreensaver(layout, [&](infs::TStream& out) {
      return infs::tool::WriteArchive(out, project.files, options, FormatOf, report);
    });
  } catch (...) {
    RemoveOutputs(layout);
    throw;
  }
}

}  // namespace flarebox
