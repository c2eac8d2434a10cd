/*
 * Implements pack: collects the inputs, loads a "cfg\settings.cfg" found among them, picks the
 * format and project key, and writes the archive to -o. The title and key fall back to that
 * settings file. If anything fails while the output is open, the partly written file is deleted
 * and the error is rethrown.
 */
#include <vector>

#include "Common/code_page.h"
#include "saver/app_settings.h"
#include "archive/archive_names.h"
#include "archive/compression_formats.h"
#include "archive/errors.h"
#include "archive/file_stream.h"
#include "archive/writer.h"
#include "tools/infs/command_list.h"
#include "tools/infs/open_archive.h"
#include "tools/infs/pack.h"

namespace infs::tool {
namespace {

// The first input whose archive name matches is used. Without one, the settings stay empty and Get
// presumably yields "", which the key check below treats as missing.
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

}  // namespace

int PackCommand(const Arguments& arguments, std::ostream& out) {
  const auto output = arguments.Option("-o");
  if (!output || arguments.positional.empty()) throw UsageError("pack needs -o OUT and INPUT");
  // The format defaults to 1 when --format is absent.
  const uint8_t format = ParseFormat(arguments.Option("--format").value_or("1"));
  const std::vector<PackInput> files = CollectInputs(arguments.positional);
  const stub::TProjectSettings settings = SettingsAmong(files);
  if (format == kProjectFormat) {
    const std::string project_id =
        arguments.Option("--project-id").value_or(settings.Get("Common", "ProjID"));
    if (project_id.empty()) {
      throw UsageError("--format 10 needs --project-id or Common-ProjID in cfg\\settings.cfg");
    }
    // The key is registered before writing. UseProjectId keeps any key already registered.
    UseProjectId(project_id);
  }
  WriterOptions options;
  const auto title = arguments.Option("--title");
  // A --title is converted to 8-bit; otherwise the settings' ProjName is used.
  options.project_title = title ? common::NativeToAnsi(*title) : settings.Get("Common", "ProjName");
  options.created_at = CurrentArchiveTime();
  try {
    TFileStream out_file(*output, TFileStream::Mode::kCreate);
    // The screensaver reads its settings before it knows the project key.
    const auto format_of = [format](const std::string& name) {
      // Under format 10 the settings entry alone is stored with zlib, so it can be read without
      // the key. Every other entry, and every entry under other formats, uses the chosen format.
      return SameArchiveName(name, kSettingsEntry) && format == kProjectFormat ? kZLibFormat
                                                                               : format;
    };
    const int64_t size = WriteArchive(out_file, files, std::move(options), format_of);
    // The summary is printed like "out.infs: 3 entries, 4096 bytes".
    out << *output << ": " << files.size() << " entries, " << size << " bytes\n";
  } catch (...) {
    // This also runs when creating the output failed, and the original error is rethrown
    // afterwards.
    DeleteFileAt(*output);
    throw;
  }
  return 0;
}

}  // namespace infs::tool
