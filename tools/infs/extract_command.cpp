/*
 * Extracts the named entries, or every entry when only the archive is given, into the -C folder
 * (default "."), checking each target path first. All names are resolved before anything is
 * written, so an unknown name stops the command with no files created. A failure on one entry is
 * reported and the remaining entries are still extracted.
 */
#include <vector>

#include "Common/code_page.h"
#include "archive/file_stream.h"
#include "tools/infs/command_list.h"
#include "tools/infs/open_archive.h"
#include "tools/infs/safe_path.h"

namespace infs::tool {
namespace {

// Extracts one entry, verifying its digest; a file that failed is removed again.
bool ExtractOne(TINFSCustomReader& reader, int index, const std::string& folder, std::ostream& out,
                std::ostream& err) {
  const std::string& name = reader.Entry(index).name;
  // ExtractionPath gives no value for a name that would land outside the folder.
  const auto path = ExtractionPath(folder, name);
  if (!path) {
    err << "Refused \"" << common::AnsiToNative(name)
        << "\": the name would write outside the destination folder.\n";
    return false;
  }
  ExtractOptions options;
  options.destination_path = *path;
  // Errors are raised so that they reach the catch below, where the partial file is removed.
  options.raise_on_error = true;
  try {
    reader.ExtractEntry(index, options);
  } catch (const std::exception& error) {
    // Any incomplete output file is deleted before the error is reported.
    DeleteFileAt(*path);
    err << common::AnsiToNative(error.what()) << '\n';
    return false;
  }
  // Extracted paths go to out, while refusals and errors go to err.
  out << *path << '\n';
  return true;
}

}  // namespace

int ExtractCommand(const Arguments& arguments, std::ostream& out, std::ostream& err) {
  if (arguments.positional.empty()) throw UsageError("extract needs FILE");
  const OpenedArchive archive = OpenArchive(arguments.positional[0], arguments);
  TINFSCustomReader& reader = *archive.reader;
  std::vector<int> indices;
  for (std::size_t i = 1; i < arguments.positional.size(); ++i) {
    const std::string name = common::NativeToAnsi(arguments.positional[i]);
    const int index = reader.FindEntry(name);
    // The command returns 1 before any entry has been extracted.
    if (index < 0) {
      err << "Requested stream can't be opened because it does not exist.\n";
      return 1;
    }
    indices.push_back(index);
  }
  // With only FILE given, every entry is taken in archive order.
  if (arguments.positional.size() == 1) {
    for (int i = 0; i < static_cast<int>(reader.entries().size()); ++i) indices.push_back(i);
  }
  const std::string folder = arguments.Option("-C").value_or(".");
  bool all_good = true;
  // The &= does not short-circuit, so every entry is attempted even after one fails.
  for (int index : indices) all_good &= ExtractOne(reader, index, folder, out, err);
  return all_good ? 0 : 1;
}

}  // namespace infs::tool
