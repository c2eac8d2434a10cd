/*
 * Gathers the files to pack and names each one in the archive, then feeds them in that order to
 * TINFSWriter. Names are 8-bit and backslash-separated.
 */
#include "tools/infs/pack.h"

#include <algorithm>
#include <filesystem>

#include "Common/code_page.h"
#include "archive/errors.h"
#include "archive/file_stream.h"

namespace infs::tool {
namespace {

namespace fs = std::filesystem;

std::string ArchiveName(const fs::path& relative) {
  std::string name;
  for (const fs::path& part : relative) {
    // The separator is always a backslash whatever the platform, e.g. relative "img/a.png" becomes
    // "img\a.png".
    if (!name.empty()) name += '\\';
    name += common::NativeToAnsi(part.string());
  }
  return name;
}

}  // namespace

std::vector<PackInput> CollectInputs(const std::vector<std::string>& inputs) {
  std::vector<PackInput> files;
  for (const std::string& input : inputs) {
    const fs::path root(input);
    // A file given directly is named by its file name alone, so its folder part is dropped.
    if (!fs::is_directory(root)) {
      if (!fs::is_regular_file(root)) throw EFOpenError("Cannot open file " + input);
      files.push_back({ArchiveName(root.filename()), root.string()});
      continue;
    }
    std::vector<fs::path> found;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
      // Only regular files are kept; directories themselves are skipped.
      if (item.is_regular_file()) found.push_back(item.path());
    }
    // Sorting the full paths makes the entry order independent of the order in which the directory
    // is traversed.
    std::sort(found.begin(), found.end());
    for (const fs::path& path : found) {
      files.push_back({ArchiveName(fs::relative(path, root)), path.string()});
    }
  }
  return files;
}

int64_t WriteArchive(TStream& out, const std::vector<PackInput>& files, WriterOptions options,
                     const FormatChooser& format_of,
                     const std::function<void(const INFS_FileEntryRecord&)>& added) {
  TINFSWriter writer(out, std::move(options));
  for (const PackInput& file : files) {
    TFileStream data(file.path, TFileStream::Mode::kReadDenyWrite);
    // The format is chosen per entry name, and the returned record is what the added callback
    // sees.
    const INFS_FileEntryRecord& record = writer.AddEntry(file.name, data, format_of(file.name));
    if (added) added(record);
  }
  return writer.Finish();
}

}  // namespace infs::tool
