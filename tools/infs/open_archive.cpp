#include "tools/infs/open_archive.h"

#include <cstring>

#include "saver/app_settings.h"
#include "archive/archive_names.h"
#include "archive/compression_formats.h"
#include "archive/errors.h"
#include "archive/file_stream.h"

namespace infs::tool {
namespace {

constexpr const char* kSettingsEntry = "cfg\\settings.cfg";
constexpr const char* kEmptyStubText = "This is an empty Flarebox Stub file.";

// Up to `count` bytes from the start of the file.
std::string FileHead(const std::string& path, std::size_t count) {
  TFileStream file(path, TFileStream::Mode::kReadDenyWrite);
  std::string head(count, '\0');
  head.resize(file.Read(head.data(), count));
  return head;
}

bool StartsWithArchive(const std::string& path) {
  return SameArchiveName(FileHead(path, 5), ".INFS");
}

// Without a locator record an executable is an empty stub. Anything else is no archive at
// all: the base 0 lets the reader itself report that, naming the file.
int64_t BaseWithoutRecord(const std::string& path) {
  if (FileHead(path, 2) == "MZ") throw EINFSException(kEmptyStubText);
  return 0;
}

bool HasDatExtension(const std::string& path) {
  return path.size() > 4 && SameArchiveName(std::string_view(path).substr(path.size() - 4), ".dat");
}

// The executable beside a ".dat" file, as the screensaver would be named.
std::optional<std::string> ExecutableBeside(const std::string& dat_path) {
  const std::string stem = dat_path.substr(0, dat_path.size() - 4);
  for (const char* extension : {".scr", ".exe", ".SCR", ".EXE"}) {
    if (FileExists(stem + extension)) return stem + extension;
  }
  return std::nullopt;
}

std::string IntegrityText(stub::IntegrityResult result) {
  return result == stub::kIntegrityGood ? "good" : "bad";
}

// Finds the archive base through the locator record.
int64_t LocateArchive(const std::string& path, std::optional<std::string>& integrity) {
  int64_t base = 0;
  if (!HasDatExtension(path)) {
    const stub::IntegrityResult result = stub::FindLocator(path, std::nullopt, base);
    if (result == stub::kNoArchive) return BaseWithoutRecord(path);
    integrity = IntegrityText(result);
    return base;
  }
  if (const auto exe = ExecutableBeside(path)) {
    const stub::IntegrityResult result = stub::FindLocator(*exe, path, base);
    if (result == stub::kNoArchive) return BaseWithoutRecord(path);
    integrity = IntegrityText(result);
    return base;
  }
  TFileStream dat(path, TFileStream::Mode::kReadDenyWrite);
  uint8_t head[33];
  stub::LocatorRecord record;
  if (dat.Read(head, sizeof head) != sizeof head || !stub::ParseLocatorRecord(head, record)) {
    return BaseWithoutRecord(path);
  }
  integrity = "unknown";
  return static_cast<int64_t>(kLocatorSize);
}

int64_t ParseOffset(const std::string& text) {
  std::size_t used = 0;
  int64_t value = -1;
  try {
    value = std::stoll(text, &used, 0);
  } catch (const std::exception&) {
  }
  if (used != text.size() || value < 0) throw UsageError("--base needs an offset, not " + text);
  return value;
}

void UseKeyFromSettings(TINFSCustomReader& reader) {
  if (!reader.EntryExists(kSettingsEntry)) return;
  try {
    stub::TProjectSettings settings;
    settings.Load(*reader.OpenStream(kSettingsEntry));
    UseProjectId(settings.Get("Common", "ProjID"));
  } catch (const std::exception&) {
    // Settings stored in a form that itself needs the key: the user has to give --project-id.
  }
}

}  // namespace

void UseProjectId(const std::string& project_id) {
  if (FindCompressionFormat(kProjectFormat) == nullptr) RegisterProjectFormat(project_id);
}

OpenedArchive OpenArchive(const std::string& path, const Arguments& arguments) {
  OpenedArchive opened;
  const auto project_id = arguments.Option("--project-id");
  if (project_id) UseProjectId(*project_id);
  ReaderOptions options;
  if (const auto base = arguments.Option("--base")) {
    options.base_offset = ParseOffset(*base);
  } else if (!StartsWithArchive(path)) {
    options.base_offset = LocateArchive(path, opened.integrity);
  }
  opened.reader = std::make_unique<TINFSFileReader>(path, options);
  if (!project_id) UseKeyFromSettings(*opened.reader);
  return opened;
}

}  // namespace infs::tool
