// A user never types the project key: without --project-id the tool takes it from the archive's
// own settings. This program starts with format 10 unregistered, as the tool does.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "archive/compression_formats.h"
#include "archive/file_stream.h"
#include "archive/scrambling_key.h"
#include "tests/archive/fixtures.h"
#include "tools/infs/commands.h"

namespace infs::tool {
namespace {

TEST(InfsProjectKey, ComesFromTheArchivesSettings) {
  ASSERT_EQ(FindCompressionFormat(kProjectFormat), nullptr);
  const std::string settings = std::string("Common-ProjID=") + testing::kTestProjectId + "\r\n";
  const std::vector<uint8_t> movie = testing::PatternBytes(100000, 5);
  // Format 10 by hand: the zlib stream of format 1, scrambled with the project's key.
  std::vector<uint8_t> stored = testing::CompressBytes(movie, kZLibFormat);
  ApplyScramblingKey(stored, DeriveScramblingKey(testing::kTestProjectId), 0);
  testing::RawArchive raw;
  raw.entries = {testing::StoredEntry("cfg\\settings.cfg", settings),
                 testing::StoredEntry("data\\movie.swf", std::string(movie.begin(), movie.end()))};
  raw.entries[1].stored.assign(stored.begin(), stored.end());
  raw.entries[1].compression = kProjectFormat;
  const std::vector<uint8_t> bytes = raw.Build();
  const std::string path =
      (std::filesystem::temp_directory_path() / "infs_project_key_test.infs").string();
  {
    TFileStream file(path, TFileStream::Mode::kCreate);
    file.WriteBuffer(bytes.data(), bytes.size());
  }
  std::ostringstream out, err;
  EXPECT_EQ(tool::Run({"cat", path, "data\\movie.swf"}, out, err), 0) << err.str();
  EXPECT_EQ(out.str(), std::string(movie.begin(), movie.end()));
  DeleteFileAt(path);
}

}  // namespace
}  // namespace infs::tool
