#include <algorithm>
#include <filesystem>
#include <vector>

#include "Common/code_page.h"
#include "Stub/app_settings.h"
#include "archive/archive_names.h"
#include "archive/compression_formats.h"
#include "archive/errors.h"
#include "archive/file_stream.h"
#include "archive/writer.h"
#include "tools/infs/command_list.h"
#include "tools/infs/open_archive.h"

namespace infs::tool {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSettingsEntry = "cfg\\settings.cfg";

struct PackInput {
  std::string name;  // archive name, 8-bit, backslash-separated
  std::string path;  // file on disk
};

std::string ArchiveName(const fs::path& relative) {
  std::string name;
  for (const fs::path& part : relative) {
    if (!name.empty()) name += '\\';
    name += common::NativeToAnsi(part.string());
  }
  return name;
}

// Files of the inputs: a file under its own name, a folder's files (recursively, in name order)
// under their paths relative to it.
std::vector<PackInput> CollectInputs(const std::vector<std::string>& inputs) {
  std::vector<PackInput> files;
  for (const std::string& input : inputs) {
    const fs::path root(input);
    if (!fs::is_directory(root)) {
      if (!fs::is_regular_file(root)) throw EFOpenError("Cannot open file " + input);
      files.push_back({ArchiveName(root.filename()), root.string()});
      continue;
    }
    std::vector<fs::path> found;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
      if (item.is_regular_file()) found.push_back(item.path());
    }
    std::sort(found.begin(), found.end());
    for (const fs::path& path : found) {
      files.push_back({ArchiveName(fs::relative(path, root)), path.string()});
    }
  }
  return files;
}

stub::TProjectSettings SettingsAmong(const std::vector<PackInput>& files) {
  stub::TProjectSettings settings;
  for (const PackInput& file : files) {
    if (SameArchiveName(file.name, kSettingsEntry)) {
      TFileStream stream(file.path, TFileStream::Mode::kReadDenyWrite);
      settings.Load(stream);
      break;
    }
  }
  return settings;
}

uint8_t ParseFormat(const std::string& text) {
  if (text == "0") return kStoredFormat;
  if (text == "1") return kZLibFormat;
  if (text == "10") return kProjectFormat;
  throw UsageError("--format must be 0, 1 or 10");
}

int64_t WriteArchive(const std::string& output, const std::vector<PackInput>& files,
                     WriterOptions options, uint8_t format) {
  TFileStream out(output, TFileStream::Mode::kCreate);
  TINFSWriter writer(out, std::move(options));
  for (const PackInput& file : files) {
    TFileStream data(file.path, TFileStream::Mode::kReadDenyWrite);
    // The screensaver reads its settings before it knows the project key.
    const bool settings = SameArchiveName(file.name, kSettingsEntry);
    writer.AddEntry(file.name, data, settings && format == kProjectFormat ? kZLibFormat : format);
  }
  return writer.Finish();
}

}  // namespace

int PackCommand(const Arguments& arguments, std::ostream& out) {
  const auto output = arguments.Option("-o");
  if (!output || arguments.positional.empty()) throw UsageError("pack needs -o OUT and INPUT");
  const uint8_t format = ParseFormat(arguments.Option("--format").value_or("1"));
  const std::vector<PackInput> files = CollectInputs(arguments.positional);
  const stub::TProjectSettings settings = SettingsAmong(files);
  if (format == kProjectFormat) {
    const std::string project_id =
        arguments.Option("--project-id").value_or(settings.Get("Common", "ProjID"));
    if (project_id.empty()) {
      throw UsageError("--format 10 needs --project-id or Common-ProjID in cfg\\settings.cfg");
    }
    UseProjectId(project_id);
  }
  WriterOptions options;
  const auto title = arguments.Option("--title");
  options.project_title = title ? common::NativeToAnsi(*title) : settings.Get("Common", "ProjName");
  options.created_at = CurrentArchiveTime();
  try {
    const int64_t size = WriteArchive(*output, files, std::move(options), format);
    out << *output << ": " << files.size() << " entries, " << size << " bytes\n";
  } catch (...) {
    DeleteFileAt(*output);
    throw;
  }
  return 0;
}

}  // namespace infs::tool
