/*
 * Tests how the saver finds and opens the project archive packed with it, either appended to the
 * executable or in a .dat file beside it. Each test writes a 6000-byte fake stub and packs entries
 * with WriteScreensaver. It then calls LocateProjectArchive or LoadProject on the result. Load
 * collects every message LoadProject would show into messages_, so tests check both the returned
 * storage and what the user would be told. Each test works in its own temporary folder, removed in
 * TearDown.
 */
#include "saver/project_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "saver/stub_globals.h"
#include "archive/compression_formats.h"
#include "archive/errors.h"
#include "archive/file_stream.h"
#include "archive/memory_stream.h"
#include "archive/writer.h"
#include "tests/archive/fixtures.h"
#include "tests/stub/test_movie.h"
#include "tools/flarebox/screensaver_image.h"

namespace stub {
namespace {

namespace fs = std::filesystem;
using infs::testing::kTestProjectId;

struct Entry {
  std::string name;
  std::string content;
  uint8_t format;
};

// Settings text with CRLF line endings that names the test project and its start movie; extra is
// appended as further lines.
std::string Settings(const std::string& extra = "") {
  return std::string("Common-ProjID=") + kTestProjectId +
         "\r\nCommon-ProjName=Test Saver\r\nFlash-StartFile=intro.swf\r\n" + extra;
}

std::string MovieText(const testing::TestMovie& movie) {
  const std::vector<uint8_t> bytes = testing::WriteTestMovie(movie);
  return std::string(bytes.begin(), bytes.end());
}

class ProjectLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    infs::testing::UseTestProjectFormat();
    // The random seed and test name make the folder unique to this test and run, so leftovers from
    // one test can't affect another.
    folder_ =
        fs::temp_directory_path() /
        ("stub_loader_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
    stub_ = Write("stub.exe", std::string(6000, 'M'));
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string Path(const std::string& leaf) const { return (folder_ / leaf).string(); }

  std::string Write(const std::string& leaf, const std::string& bytes) {
    infs::TFileStream file(Path(leaf), infs::TFileStream::Mode::kCreate);
    file.WriteBuffer(bytes.data(), bytes.size());
    return Path(leaf);
  }

  flarebox::BuiltScreensaver Build(const std::vector<Entry>& entries, bool dat = false) {
    // dat chooses whether the archive is appended to saver.scr or written to a separate saver.dat;
    // the callback packs each entry in its own format.
    return flarebox::WriteScreensaver({stub_, Path("saver.scr"), dat}, [&](infs::TStream& out) {
      infs::TINFSWriter writer(out, {});
      for (const Entry& entry : entries) {
        infs::TMemoryViewStream data(std::span(
            reinterpret_cast<const uint8_t*>(entry.content.data()), entry.content.size()));
        writer.AddEntry(entry.name, data, entry.format);
      }
      return writer.Finish();
    });
  }

  // Flips one byte of the file at `offset` from its end.
  void Spoil(const std::string& path, int64_t offset_from_end) {
    std::vector<char> bytes;
    {
      infs::TFileStream file(path, infs::TFileStream::Mode::kReadDenyWrite);
      bytes.resize(static_cast<std::size_t>(file.Size()));
      file.ReadBuffer(bytes.data(), bytes.size());
    }
    // An offset of 1 means the last byte. XOR with 0x55 always changes the byte, so the checksum
    // no longer matches.
    bytes[bytes.size() - static_cast<std::size_t>(offset_from_end)] ^= 0x55;
    {
      infs::TFileStream out(path + ".tmp", infs::TFileStream::Mode::kCreate);
      out.WriteBuffer(bytes.data(), bytes.size());
    }
    // Both files closed first: Windows refuses to replace a file that is open.
    fs::rename(path + ".tmp", path);
  }

  StoragePtr Load(TProjectSettings& settings) {
    messages_.clear();
    // Messages go to messages_ instead of being shown, and MakeReaderStorage builds the storage
    // over the located archive.
    return LoadProject(Path("saver.scr"), settings, MakeReaderStorage,
                       [this](const std::string& text) { messages_.push_back(text); });
  }

  fs::path folder_;
  std::string stub_;
  std::vector<std::string> messages_;
};

TEST_F(ProjectLoaderTest, LoadsTheProjectAppendedToTheExecutable) {
  const std::string movie = MovieText({});
  const auto built = Build({{"cfg\\settings.cfg", Settings(), infs::kZLibFormat},
                            {"data\\intro.swf", movie, infs::kProjectFormat}});
  EXPECT_EQ(built.archive_path, Path("saver.scr"));
  // The record's covered length is the whole file except 32 bytes.
  EXPECT_EQ(built.record.covered_length, fs::file_size(Path("saver.scr")) - 32);

  const ProjectArchive found = LocateProjectArchive(Path("saver.scr"));
  EXPECT_EQ(found.integrity, kIntegrityGood);
  // The archive starts 32 bytes past the end of the 6000-byte stub.
  EXPECT_EQ(found.base, 6000 + 32);

  TProjectSettings settings;
  StoragePtr storage = Load(settings);
  ASSERT_NE(storage, nullptr);
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(settings.Get("Common", "ProjName"), "Test Saver");
  // The movie, stored with the project key, reads back as it was packed.
  EXPECT_EQ(infs::testing::ReadAll(*storage->OpenStream("DATA\\INTRO.SWF")), movie);
}

TEST_F(ProjectLoaderTest, LoadsTheProjectFromTheDatFileBesideTheExecutable) {
  const auto built = Build({{"cfg\\settings.cfg", Settings(), infs::kZLibFormat}}, true);
  EXPECT_EQ(built.archive_path, Path("saver.dat"));
  EXPECT_EQ(fs::file_size(Path("saver.scr")), 6000u);
  // With a .dat file, the covered length counts the stub as well as the .dat file less 32 bytes,
  // and the archive starts 32 bytes into the .dat file.
  EXPECT_EQ(built.record.covered_length, 6000 + fs::file_size(Path("saver.dat")) - 32);

  const ProjectArchive found = LocateProjectArchive(Path("saver.scr"));
  EXPECT_EQ(found.integrity, kIntegrityGood);
  EXPECT_EQ(found.path, Path("saver.dat"));
  EXPECT_EQ(found.base, 32);
  TProjectSettings settings;
  EXPECT_NE(Load(settings), nullptr);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ProjectLoaderTest, AnEmptyStubSaysSo) {
  fs::copy_file(stub_, Path("saver.scr"));
  TProjectSettings settings;
  EXPECT_EQ(Load(settings), nullptr);
  EXPECT_EQ(messages_, std::vector<std::string>{kEmptyStubText});

  // A ".dat" whose record is not at its start counts as no archive either.
  Write("saver.dat", "x" + std::string(100, '\0'));
  // A .dat file without a valid record at its start is treated as no archive at all, giving the
  // same message as the bare stub.
  EXPECT_EQ(Load(settings), nullptr);
  EXPECT_EQ(messages_, std::vector<std::string>{kEmptyStubText});
}

TEST_F(ProjectLoaderTest, ACorruptChecksumStopsOnlyWhenCheckIntegrityIsOn) {
  struct Case {
    std::string check;
    bool loads;
  };
  // Only the exact value "1" refuses a corrupt archive; "1 " with a space, "0" and the empty
  // string all load it anyway.
  for (const Case& c : {Case{"1", false}, Case{"0", true}, Case{"1 ", true}, Case{"", true}}) {
    Build({{"cfg\\settings.cfg", Settings("Common-CheckIntegrity=" + c.check), infs::kZLibFormat},
           {"data\\filler", std::string(50000, 'f'), infs::kStoredFormat}});
    // 10000 bytes from the end lies inside the 50000 uncompressed filler bytes, so only the
    // checksum fails and the settings still read.
    Spoil(Path("saver.scr"), 10000);  // inside the stored filler: the archive still reads
    EXPECT_EQ(LocateProjectArchive(Path("saver.scr")).integrity, kIntegrityBad);
    TProjectSettings settings;
    StoragePtr storage = Load(settings);
    EXPECT_EQ(storage != nullptr, c.loads) << "CheckIntegrity=" << c.check;
    EXPECT_EQ(messages_.size(), c.loads ? 0u : 1u);
    if (!c.loads) {
      EXPECT_EQ(messages_[0], kCorruptText);
    }
    // The settings are read even when loading is refused, because CheckIntegrity itself comes from
    // them.
    EXPECT_EQ(settings.Get("Common", "ProjName"), "Test Saver");
  }
}

// A missing settings file is an exception from the archive layer, not a message for the user.
TEST_F(ProjectLoaderTest, AMissingSettingsFileIsAnError) {
  Build({{"data\\intro.swf", MovieText({}), infs::kZLibFormat}});
  TProjectSettings settings;
  try {
    Load(settings);
    FAIL() << "loaded without settings";
  } catch (const infs::EINFSException& error) {
    EXPECT_STREQ(error.what(), "Requested stream can't be opened because it does not exist.");
  }
  EXPECT_TRUE(messages_.empty());
}

// Only the last path component's extension is replaced, and ".dat" is added when there is none; a
// dot in a folder name is left alone.
TEST(DatPath, ReplacesTheExtensionOfTheLastComponent) {
  EXPECT_EQ(DatPathFor("C:\\Savers\\my.saver.scr"), "C:\\Savers\\my.saver.dat");
  EXPECT_EQ(DatPathFor("C:\\Savers.d\\saver"), "C:\\Savers.d\\saver.dat");
  EXPECT_EQ(DatPathFor("/tmp/a.b/saver.SCR"), "/tmp/a.b/saver.dat");
  EXPECT_EQ(DatPathFor("saver"), "saver.dat");
}

}  // namespace
}  // namespace stub
