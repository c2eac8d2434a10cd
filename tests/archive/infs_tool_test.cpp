/*
 * Drives the infs command-line tool through Run with captured output, on real files in a scratch
 * folder under the temp directory. The fixture clears and recreates that folder before each test
 * and removes it afterwards. Project writes a folder whose settings name the test project, so
 * format 10 can obtain its key. Exit codes seen here are 0 for success, 1 when the data is wrong
 * or missing, and 2 for usage errors.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "saver/integrity_checksum.h"
#include "saver/locator.h"
#include "archive/file_stream.h"
#include "tests/archive/fixtures.h"
#include "tools/infs/commands.h"
#include "tools/infs/safe_path.h"

namespace infs::tool {
namespace {

namespace fs = std::filesystem;
using infs::testing::RawArchive;
using infs::testing::StoredEntry;

struct Outcome {
  int code;
  std::string out;
  std::string err;
};

Outcome Infs(std::vector<std::string> args) {
  std::ostringstream out, err;
  // Run's return value is the exit code, and both streams are kept as strings for the checks.
  const int code = Run(args, out, err);
  return {code, out.str(), err.str()};
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  // Parent folders are created first, so nested leaves such as "deep/out" or "cfg/settings.cfg"
  // work.
  fs::create_directories(path.parent_path());
  TFileStream file(path.string(), TFileStream::Mode::kCreate);
  file.WriteBuffer(bytes.data(), bytes.size());
}

std::string ReadFile(const fs::path& path) {
  TFileStream file(path.string(), TFileStream::Mode::kReadDenyWrite);
  return infs::testing::ReadAll(file);
}

class InfsToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registration happens before anything is packed in format 10. Removing the folder first keeps
    // files left by an earlier run from changing results.
    infs::testing::UseTestProjectFormat();
    root_ = fs::temp_directory_path() / "infs_tool_test";
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  // A project folder with settings naming the test project and a movie.
  fs::path Project() {
    const fs::path project = root_ / "project";
    WriteFile(project / "cfg" / "settings.cfg",
              std::string("Common-ProjName=Tool Test\r\nCommon-ProjID=") +
                  infs::testing::kTestProjectId + "\r\n");
    // 200000 pattern bytes give the movie a sizeable, compressible body.
    const std::vector<uint8_t> movie = infs::testing::PatternBytes(200000, 21);
    WriteFile(project / "data" / "intro.swf", std::string(movie.begin(), movie.end()));
    return project;
  }

  std::string Path(const std::string& leaf) { return (root_ / leaf).string(); }

  fs::path root_;
};

TEST_F(InfsToolTest, PacksListsAndExtractsAProjectInFormat10) {
  const fs::path project = Project();
  const std::string archive = Path("saver.infs");
  // The listing below expects the settings file in format 1, the movie in format 10 and a
  // directory in format 1.
  ASSERT_EQ(Infs({"pack", "-o", archive, "--format", "10", project.string()}).code, 0);

  const Outcome listed = Infs({"list", archive, "--json"});
  ASSERT_EQ(listed.code, 0) << listed.err;
  for (const char* expected :
       {"\"title\": \"Tool Test\"", "\"archive_type\": \"Flarebox SCR\"", "\"entry_count\": 2",
        "\"dir_compression\": 1", "\"name\": \"cfg\\\\settings.cfg\"", "\"compression\": 1",
        "\"name\": \"data\\\\intro.swf\"", "\"compression\": 10", "\"size\": 200000",
        "\"data_start\": ", "\"md5\": \""}) {
    EXPECT_NE(listed.out.find(expected), std::string::npos) << expected << "\n" << listed.out;
  }
  EXPECT_EQ(listed.out.find("integrity"), std::string::npos);  // no locator was involved

  // The name is given in upper case, yet cat returns the movie's content, so the lookup ignores
  // case.
  const Outcome cat = Infs({"cat", archive, "DATA\\INTRO.SWF"});
  EXPECT_EQ(cat.out, ReadFile(project / "data" / "intro.swf"));
  EXPECT_EQ(Infs({"verify", archive}).code, 0);
  const std::string out = Path("out");
  ASSERT_EQ(Infs({"extract", archive, "-C", out}).code, 0);
  EXPECT_EQ(ReadFile(fs::path(out) / "data" / "intro.swf"),
            ReadFile(project / "data" / "intro.swf"));
}

TEST_F(InfsToolTest, FindsTheArchiveBehindALocatorRecord) {
  const std::string archive = Path("a.infs");
  ASSERT_EQ(Infs({"pack", "-o", archive, Project().string()}).code, 0);
  // The stub is 5000 bytes starting with "MZ", followed by the 32-byte record and then the
  // archive.
  std::string exe = "MZ" + std::string(4998, 'M');
  const std::string archive_bytes = ReadFile(archive);
  std::string covered = exe + archive_bytes;
  std::vector<uint8_t> record(32);
  const std::vector<uint8_t> covered_bytes(covered.begin(), covered.end());
  // The checksum and covered length span stub plus archive, but never the record between them.
  stub::WriteLocatorRecord({static_cast<uint32_t>(covered.size()),
                            stub::UpdateIntegrityChecksum(stub::kIntegritySeed, covered_bytes)},
                           std::span<uint8_t, 32>(record.data(), 32));
  const std::string saver = Path("saver.scr");
  WriteFile(saver, exe + std::string(record.begin(), record.end()) + archive_bytes);

  const Outcome listed = Infs({"list", saver, "--json"});
  EXPECT_NE(listed.out.find("\"integrity\": \"good\""), std::string::npos) << listed.out;
  EXPECT_EQ(Infs({"verify", saver}).code, 0);

  exe[100] = 'X';  // the stub changed after the checksum was taken
  WriteFile(saver, exe + std::string(record.begin(), record.end()) + archive_bytes);
  EXPECT_NE(Infs({"list", saver, "--json"}).out.find("\"integrity\": \"bad\""), std::string::npos);
  EXPECT_EQ(Infs({"verify", saver}).code, 1);

  // With only the stub left there is no record, and list reports an empty stub with code 1.
  WriteFile(saver, exe);
  const Outcome empty = Infs({"list", saver});
  EXPECT_EQ(empty.code, 1);
  EXPECT_EQ(empty.err, "This is an empty Flarebox Stub file.\n");
}

// Only an executable without a locator record is an empty stub; any other file that does not
// start with an archive is no archive, and one cut inside its header is incomplete.
TEST_F(InfsToolTest, NamesFilesThatAreNoArchive) {
  const std::string archive = Path("a.infs");
  ASSERT_EQ(Infs({"pack", "-o", archive, Project().string()}).code, 0);
  // A cut copy of a real archive is reported as incomplete, not as "not an archive".
  const std::string head = ReadFile(archive).substr(0, 25);  // ends after the format identifier
  const struct {
    const char* leaf;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"empty.bin", "", "This file is not a INFS file:"},
      {"three.bin", "abc", "This file is not a INFS file:"},
      {"text.txt", std::string(6000, 't'), "This file is not a INFS file:"},
      {"short.dat", "MX", "This file is not a INFS file:"},
      {"cut.infs", head, "This INFS file is incomplete:"},
  };
  // Each message is followed by CRLF, the path in quotes and a final newline.
  for (const auto& c : cases) {
    const std::string path = Path(c.leaf);
    WriteFile(path, c.bytes);
    const Outcome listed = Infs({"list", path});
    EXPECT_EQ(listed.code, 1) << c.leaf;
    EXPECT_EQ(listed.err, std::string(c.message) + "\r\n\"" + path + "\"\n");
  }
}

TEST_F(InfsToolTest, ExtractionStaysInsideTheDestination) {
  RawArchive raw;
  // Five names escape the destination: a parent step, a drive path, a leading backslash, a climb
  // past the root and a forward-slash root. Only the last, with a harmless "." step, is extracted.
  for (const char* name : {"..\\evil.txt", "C:\\evil.txt", "\\evil.txt", "a\\..\\..\\evil.txt",
                           "/evil.txt", "safe\\.\\fine.txt"}) {
    raw.entries.push_back(StoredEntry(name, "payload"));
  }
  const std::vector<uint8_t> bytes = raw.Build();
  const std::string archive = Path("evil.infs");
  WriteFile(archive, std::string(bytes.begin(), bytes.end()));
  const std::string out = Path("deep/out");
  const Outcome extracted = Infs({"extract", archive, "-C", out});
  EXPECT_EQ(extracted.code, 1);
  EXPECT_EQ(ReadFile(fs::path(out) / "safe" / "fine.txt"), "payload");
  std::size_t files = 0;
  // is_regular_file adds 1 or 0, so only files are counted, not folders.
  for (const auto& item : fs::recursive_directory_iterator(root_)) files += item.is_regular_file();
  EXPECT_EQ(files, 2u);  // the archive and the one safe entry
}

TEST_F(InfsToolTest, DigestMismatchIsAnErrorAndRemovesTheFile) {
  RawArchive raw;
  raw.entries = {StoredEntry("good.txt", "fine"), StoredEntry("bad.txt", "spoilt")};
  // One bit of the second entry's recorded digest is flipped, so its stored data no longer
  // matches.
  raw.entries[1].digest[5] ^= 0x10;
  const std::vector<uint8_t> bytes = raw.Build();
  const std::string archive = Path("bad.infs");
  WriteFile(archive, std::string(bytes.begin(), bytes.end()));
  const std::string out = Path("out");
  const Outcome extracted = Infs({"extract", archive, "-C", out});
  EXPECT_EQ(extracted.code, 1);
  EXPECT_NE(extracted.err.find("MD5 Error in INFS file:"), std::string::npos);
  // The good entry is kept while the bad one is removed, and the whole run still exits with 1.
  EXPECT_TRUE(fs::exists(fs::path(out) / "good.txt"));
  EXPECT_FALSE(fs::exists(fs::path(out) / "bad.txt"));
  const Outcome verified = Infs({"verify", archive});
  EXPECT_EQ(verified.code, 1);
  EXPECT_NE(verified.out.find("FAILED  bad.txt"), std::string::npos);
}

TEST_F(InfsToolTest, UsageErrors) {
  const std::string lone = Path("lone.txt");
  WriteFile(lone, "x");
  // Packing one lone file in format 10 without --project-id is a usage error, and no archive file
  // is left behind.
  EXPECT_EQ(Infs({"pack", "-o", Path("x.infs"), "--format", "10", lone}).code, 2);
  EXPECT_FALSE(fs::exists(Path("x.infs")));
  // Format 7 is also refused as a usage error.
  EXPECT_EQ(Infs({"pack", "-o", Path("x.infs"), "--format", "7", lone}).code, 2);
  EXPECT_EQ(Infs({"list"}).code, 2);
  EXPECT_EQ(Infs({"frobnicate"}).code, 2);
  const Outcome help = Infs({"--help"});
  EXPECT_EQ(help.code, 0);
  // rfind from position 0 returns 0 only when the output starts with the usage text.
  EXPECT_EQ(help.out.rfind("usage: infs list", 0), 0u);
  // A non-numeric --base is a usage error. A numeric one lets the tool read the file, which then
  // fails with 1.
  EXPECT_EQ(Infs({"list", lone, "--base", "zero"}).code, 2);
  const Outcome not_archive = Infs({"list", lone, "--base", "0"});
  EXPECT_EQ(not_archive.code, 1);
  EXPECT_EQ(not_archive.err, "This file is not a INFS file:\r\n\"" + lone + "\"\n");
}

TEST(ExtractionPath, RefusesNamesThatLeaveTheFolder) {
  // Refused: bare "..", climbs out, rooted names in either slash style, drive-relative and
  // drive-absolute names, a colon inside a component, and the empty name.
  for (const char* name :
       {"..", "..\\x", "a\\..\\..\\x", "a/../x", "\\x", "/x", "C:x", "C:\\x", "a\\b:c", ""}) {
    EXPECT_FALSE(ExtractionPath("dest", name).has_value()) << name;
  }
  EXPECT_EQ(ExtractionPath("dest", "a\\b.txt"), (fs::path("dest") / "a" / "b.txt").string());
  // A "." step is dropped, while ".." inside a file name such as "b..c" is an ordinary name.
  EXPECT_EQ(ExtractionPath("dest", "a\\.\\b..c"), (fs::path("dest") / "a" / "b..c").string());
}

}  // namespace
}  // namespace infs::tool
