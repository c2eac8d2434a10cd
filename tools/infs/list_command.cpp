/*
 * Lists an opened archive either as JSON (with --json) or as a text table, both built from the
 * reader's header and each entry record. Integrity appears only when OpenArchive reached the
 * archive through a locator record. Names stored in the archive's 8-bit encoding are converted to
 * UTF-8 for JSON and to the native encoding for the table.
 */
#include <cstdio>

#include "Common/code_page.h"
#include "archive/md5.h"
#include "tools/infs/archive_time.h"
#include "tools/infs/command_list.h"
#include "tools/infs/json_writer.h"
#include "tools/infs/open_archive.h"

namespace infs::tool {
namespace {

std::string Utf8(const std::string& ansi) {
  return common::AnsiToUtf8(ansi);
}

void WriteJson(const OpenedArchive& archive, std::ostream& out) {
  const TINFSCustomReader& reader = *archive.reader;
  JsonWriter json(out);
  json.BeginObject();
  json.Field("title", Utf8(reader.info().project_title));
  json.Field("archive_type", Utf8(reader.info().archive_type));
  // This field is "" when the stored time is outside years 1-9999 or not a number.
  json.Field("created_at", FormatArchiveTime(reader.created_at()));
  // The braces select the int64_t overload of Field rather than leaving the call ambiguous with
  // the double one.
  json.Field("entry_count", int64_t{reader.entry_count()});
  json.Field("dir_compression", int64_t{reader.dir_compression()});
  if (archive.integrity) json.Field("integrity", *archive.integrity);
  json.BeginArray("entries");
  for (const INFS_FileEntryRecord& entry : reader.entries()) {
    json.BeginObject();
    json.Field("name", Utf8(entry.name));
    json.Field("size", entry.size);
    json.Field("data_start", entry.data_start);
    json.Field("data_end", entry.data_end);
    json.Field("compression", int64_t{entry.compression});
    json.Field("md5", ToHex(entry.digest));
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
}

void WriteTable(const OpenedArchive& archive, std::ostream& out) {
  const TINFSCustomReader& reader = *archive.reader;
  out << "Title:     " << common::AnsiToNative(reader.info().project_title) << '\n'
      << "Type:      " << common::AnsiToNative(reader.info().archive_type) << '\n'
      << "Created:   " << FormatArchiveTime(reader.created_at()) << '\n'
      << "Base:      " << reader.base_offset() << '\n';
  if (archive.integrity) out << "Integrity: " << *archive.integrity << '\n';
  out << "Entries:   " << reader.entry_count() << "\n\n";
  for (const INFS_FileEntryRecord& entry : reader.entries()) {
    char line[64];
    // The columns are the entry size, the stored bytes (data_end - data_start) and the compression
    // format, e.g. "        1000          400    1  img\a.png".
    std::snprintf(line, sizeof line, "%12lld %12lld  %3d  ", static_cast<long long>(entry.size),
                  static_cast<long long>(entry.data_end - entry.data_start), entry.compression);
    out << line << common::AnsiToNative(entry.name) << '\n';
  }
}

}  // namespace

// Errors from opening propagate to the caller, so a successful listing always returns 0.
int ListCommand(const Arguments& arguments, std::ostream& out) {
  if (arguments.positional.size() != 1) throw UsageError("list needs one FILE");
  const OpenedArchive archive = OpenArchive(arguments.positional[0], arguments);
  if (arguments.Has("--json")) {
    WriteJson(archive, out);
  } else {
    WriteTable(archive, out);
  }
  return 0;
}

}  // namespace infs::tool
