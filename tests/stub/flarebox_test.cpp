/*
 * These tests run the flarebox command end to end, inside a fresh temporary folder for each test.
 * That folder holds a test movie and an 8192-byte placeholder stub, and Run is given it as the
 * tool's own folder, with output and errors captured in string streams. Projects are made with
 * `new`, and some settings are then changed or removed through SetSetting. `build` writes a .scr,
 * which is then located, checked and loaded through the stub's project loader and the archive
 * reader. The tests check the exit codes 0, 1 and 2, and check that a refused build or `new`
 * leaves no output behind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "saver/project_loader.h"
#include "archive/file_stream.h"
#include "archive/reader.h"
#include "tests/archive/fixtures.h"
#include "tests/stub/test_movie.h"
#include "tools/flarebox/commands.h"
#include "tools/flarebox/project_id.h"

namespace flarebox {
namespace {

namespace fs = std::filesystem;
using infs::testing::kTestProjectId;

// The whole file as bytes; a file that cannot be opened reads as empty.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Parent folders are created first, so tests can write straight into nested project paths.
void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

class FlareboxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random seed and the test name together keep each test in its own folder, which TearDown
    // removes.
    folder_ =
        fs::temp_directory_path() /
        ("flarebox_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
    const std::vector<uint8_t> movie = stub::testing::WriteTestMovie({});
    movie_ = std::string(movie.begin(), movie.end());
    WriteFile(folder_ / "intro.swf", movie_);
    // The stub's 8192 bytes set the archive base that the build test expects (8192 + 32) when the
    // project is embedded.
    WriteFile(folder_ / "saverstub.exe", std::string(8192, 'S'));
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Both streams are cleared first, so each call's messages are checked on their own. folder_ is
  // passed as the directory where the tool looks for its stub.
  int Flarebox(const std::vector<std::string>& args) {
    out_.str("");
    err_.str("");
    return flarebox::Run(args, folder_.string(), out_, err_);
  }

  // A project made by `new`, given the test's project identifier (the one key this process uses).
  fs::path NewProject() {
    const fs::path project = folder_ / "project";
    EXPECT_EQ(Flarebox({"new", project.string(), "--name", "Ocean", "--movie",
                        (folder_ / "intro.swf").string()}),
              0)
        << err_.str();
    // `new` gives every project a fresh identifier, so it is replaced here with the test's own.
    SetSetting(project, "Common-ProjID", kTestProjectId);
    return project;
  }

  // Rewrites cfg/settings.cfg, where a key is written as "Section-Key=". getline strips only the
  // \n, so untouched lines keep their \r and replaced lines add one back, keeping CRLF endings.
  // Every matching line is replaced. The value "\x7f" deletes matching lines instead. A key that
  // is not found is appended, unless it is being deleted.
  static void SetSetting(const fs::path& project, const std::string& name,
                         const std::string& value) {
    const fs::path path = project / "cfg" / "settings.cfg";
    std::istringstream in(ReadFile(path));
    std::string text, line;
    bool found = false;
    while (std::getline(in, line)) {
      // rfind from position 0 tests for the prefix only.
      if (line.rfind(name + "=", 0) == 0) {
        found = true;
        if (value == "\x7f") continue;  // removed
        line = name + "=" + value + "\r";
      }
      text += line + "\n";
    }
    if (!found && value != "\x7f") text += name + "=" + value + "\r\n";
    WriteFile(path, text);
  }

  fs::path folder_;
  std::string movie_;
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(FlareboxTest, NewWritesTheReferenceSettingsAndCopiesTheMovie) {
  const fs::path project = folder_ / "project";
  ASSERT_EQ(Flarebox({"new", project.string(), "--name", "Ocean", "--movie",
                      (folder_ / "intro.swf").string()}),
            0)
      << err_.str();
  // `new` copies the movie into the project's data folder, byte for byte.
  EXPECT_EQ(ReadFile(project / "data" / "intro.swf"), movie_);
  stub::TProjectSettings settings;
  settings.SetText(ReadFile(project / "cfg" / "settings.cfg"));
  EXPECT_TRUE(IsWellFormedProjectId(settings.Get("Common", "ProjID")));
  EXPECT_EQ(settings.Get("Common", "ProjName"), "Ocean");
  EXPECT_EQ(settings.Get("Common", "CheckIntegrity"), "0");
  EXPECT_EQ(settings.Get("Flash", "StartFile"), "intro.swf");
  EXPECT_EQ(settings.Get("Flash", "SCRSettingsSWF"), "0");
  EXPECT_EQ(settings.Get("Flash", "NoSCRSettingsMsg"), "This Interface has no settings.");
  EXPECT_EQ(settings.Get("Player", "NotInstAction"), "0");
  const std::string question =
      "This program requires Adobe Flash Player to be installed in your system. Install it "
      "right now?";
  EXPECT_EQ(settings.Get("Player", "NotInstNotifyMsg"), question);
  EXPECT_EQ(settings.Get("Player", "NotInstInstallMsg"), question);
  EXPECT_NE(settings.Get("Player", "NotInstNotifyURL"), "");
  EXPECT_EQ(settings.Get("Misc", "ExitURLEnabled"), "");

  // A second project gets another identifier; an existing folder is never touched.
  EXPECT_EQ(Flarebox({"new", (folder_ / "second").string(), "--name", "B", "--movie",
                      (folder_ / "intro.swf").string()}),
            0);
  stub::TProjectSettings second;
  second.SetText(ReadFile(folder_ / "second" / "cfg" / "settings.cfg"));
  EXPECT_NE(second.Get("Common", "ProjID"), settings.Get("Common", "ProjID"));
  // The existing project folder makes the command exit with 1.
  EXPECT_EQ(Flarebox({"new", project.string(), "--name", "C", "--movie",
                      (folder_ / "intro.swf").string()}),
            1);
  EXPECT_NE(err_.str().find("already exists"), std::string::npos);
  // The name "C" never reached the settings, so the old file was left alone.
  EXPECT_EQ(ReadFile(project / "cfg" / "settings.cfg").find("C\r\n"), std::string::npos);
}

// A missing file and a file that is not a movie are both refused with 1, and no project folder is
// created. Leaving out --movie gives 2.
TEST_F(FlareboxTest, NewRefusesWhatIsNoMovie) {
  WriteFile(folder_ / "notes.txt", std::string(100, 'n'));
  for (const std::string& movie :
       {(folder_ / "missing.swf").string(), (folder_ / "notes.txt").string()}) {
    EXPECT_EQ(Flarebox({"new", (folder_ / "p").string(), "--name", "X", "--movie", movie}), 1)
        << movie;
    EXPECT_FALSE(fs::exists(folder_ / "p"));
  }
  EXPECT_EQ(Flarebox({"new", (folder_ / "p").string(), "--name", "X"}), 2);
}

TEST_F(FlareboxTest, BuiltScreensaverIsFoundCheckedAndLoaded) {
  const fs::path project = NewProject();
  WriteFile(project / "settings" / "setup.swf", movie_ + "settings");
  WriteFile(project / "player" / "distrib.exe", std::string(3000, 'I'));
  // The project is built twice: once embedded in the .scr after the stub, and once with --dat into
  // a separate file beside it.
  for (bool dat : {false, true}) {
    const fs::path scr = folder_ / (dat ? "beside.scr" : "ocean.scr");
    std::vector<std::string> args = {"build", project.string(), "-o", scr.string()};
    if (dat) args.push_back("--dat");
    ASSERT_EQ(Flarebox(args), 0) << err_.str();
    EXPECT_NE(out_.str().find("data\\intro.swf"), std::string::npos) << out_.str();

    const stub::ProjectArchive found = stub::LocateProjectArchive(scr.string());
    EXPECT_EQ(found.integrity, stub::kIntegrityGood);
    EXPECT_EQ(found.path, dat ? stub::DatPathFor(scr.string()) : scr.string());
    // The archive starts 32 bytes into its file. When embedded, it also sits after the 8192-byte
    // stub.
    EXPECT_EQ(found.base, dat ? 32 : 8192 + 32);
    if (dat) {
      EXPECT_EQ(fs::file_size(scr), 8192u);  // the stub alone
    }

    stub::TProjectSettings settings;
    std::vector<std::string> messages;
    stub::StoragePtr storage =
        stub::LoadProject(scr.string(), settings, stub::MakeReaderStorage,
                          [&](const std::string& text) { messages.push_back(text); });
    ASSERT_NE(storage, nullptr);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(settings.Get("Common", "ProjName"), "Ocean");
    EXPECT_EQ(infs::testing::ReadAll(*storage->OpenStream("data\\intro.swf")), movie_);
    EXPECT_EQ(infs::testing::ReadAll(*storage->OpenStream("settings\\setup.swf")),
              movie_ + "settings");

    infs::ReaderOptions options;
    options.base_offset = found.base;
    infs::TINFSFileReader reader(found.path, options);
    // Reads the compression code the archive recorded for an entry: 10 for both movies, 1 for the
    // settings and the installer.
    const auto format = [&](const char* name) {
      return int{reader.Entry(reader.FindEntry(name)).compression};
    };
    EXPECT_EQ(format("cfg\\settings.cfg"), 1);
    EXPECT_EQ(format("data\\intro.swf"), 10);
    EXPECT_EQ(format("settings\\setup.swf"), 10);
    EXPECT_EQ(format("player\\distrib.exe"), 1);
  }
}

TEST_F(FlareboxTest, BuildSaysWhatIsWrongAndWritesNothing) {
  struct Case {
    const char* what;
    std::string setting;
    std::string value;  // "\x7f" removes the line
    std::string message;
  };
  const Case cases[] = {
      {"no start movie", "Flash-StartFile", "other.swf", "start movie data\\other.swf is missing"},
      {"no ProjID", "Common-ProjID", "\x7f", "Common-ProjID is missing"},
      {"malformed ProjID", "Common-ProjID", "{1234}", "is not a GUID"},
      {"no installer", "Player-NotInstAction", "1", "player\\distrib.exe is missing"},
      {"no settings movie", "Flash-SCRSettingsFile", "setup.swf",
       "settings movie settings\\setup.swf is missing"},
  };
  // Each case starts from a fresh project with one setting broken. The build must exit with 1,
  // name the problem and write no .scr. The project is removed so that NewProject can reuse its
  // path.
  for (const Case& c : cases) {
    const fs::path project = NewProject();
    SetSetting(project, c.setting, c.value);
    const fs::path scr = folder_ / "out.scr";
    EXPECT_EQ(Flarebox({"build", project.string(), "-o", scr.string()}), 1) << c.what;
    EXPECT_NE(err_.str().find(c.message), std::string::npos) << c.what << ": " << err_.str();
    EXPECT_FALSE(fs::exists(scr)) << c.what;
    fs::remove_all(project);
  }

  const fs::path project = NewProject();
  // Without settings.cfg at all, the error names that file.
  fs::remove(project / "cfg" / "settings.cfg");
  EXPECT_EQ(Flarebox({"build", project.string(), "-o", (folder_ / "x.scr").string()}), 1);
  EXPECT_NE(err_.str().find("cfg/settings.cfg is missing"), std::string::npos) << err_.str();
}

TEST_F(FlareboxTest, BuildNeedsAnEmptyStub) {
  const fs::path project = NewProject();
  const fs::path first = folder_ / "first.scr";
  ASSERT_EQ(Flarebox({"build", project.string(), "-o", first.string()}), 0) << err_.str();
  const fs::path second = folder_ / "second.scr";
  // A .scr that was already built is refused as a stub because it carries a project.
  EXPECT_EQ(Flarebox({"build", project.string(), "-o", second.string(), "--stub", first.string()}),
            1);
  EXPECT_NE(err_.str().find("already carries a project"), std::string::npos) << err_.str();
  // A stub path with no file behind it is refused too, and neither refused call creates the
  // output.
  EXPECT_EQ(Flarebox({"build", project.string(), "-o", second.string(), "--stub",
                      (folder_ / "none.exe").string()}),
            1);
  EXPECT_NE(err_.str().find("no stub at"), std::string::npos) << err_.str();
  EXPECT_FALSE(fs::exists(second));
  // --help exits with 0 and prints the usage; no arguments at all exits with 2.
  EXPECT_EQ(Flarebox({"--help"}), 0);
  EXPECT_NE(out_.str().find("flarebox build DIR"), std::string::npos);
  EXPECT_EQ(Flarebox({}), 2);
}

// Without --stub: the stub beside the tool, else the one of the Linux package's layout
// (lib/flarebox/ beside bin/); the output names the one taken.
TEST_F(FlareboxTest, BuildFindsTheStubBesideTheToolElseInThePackage) {
  // bin stands for the tool's folder, and the packaged stub sits at usr/lib/flarebox beside it.
  const fs::path project = NewProject();
  const fs::path bin = folder_ / "usr" / "bin";
  const fs::path beside = bin / "saverstub.exe";
  const fs::path packaged = folder_ / "usr" / "lib" / "flarebox" / "saverstub.exe";
  fs::create_directories(bin);
  WriteFile(packaged, std::string(8192, 'P'));
  const auto build = [&](const char* scr) {
    out_.str("");
    err_.str("");
    return flarebox::Run({"build", project.string(), "-o", (folder_ / scr).string()},
                         bin.string(), out_, err_);
  };
  // The first 8192 bytes of a built .scr are the stub it was built with.
  const auto stub_of = [&](const char* scr) { return ReadFile(folder_ / scr).substr(0, 8192); };

  // With only the packaged stub present, that one is taken.
  ASSERT_EQ(build("packaged.scr"), 0) << err_.str();
  EXPECT_EQ(stub_of("packaged.scr"), std::string(8192, 'P'));
  // Paths are compared in lexically normal form, the form in which the output names the stub.
  EXPECT_NE(out_.str().find("with the stub " + packaged.lexically_normal().string()),
            std::string::npos)
      << out_.str();

  // Once a stub exists beside the tool, it wins over the packaged one.
  WriteFile(beside, std::string(8192, 'B'));
  ASSERT_EQ(build("beside.scr"), 0) << err_.str();
  EXPECT_EQ(stub_of("beside.scr"), std::string(8192, 'B'));
  EXPECT_NE(out_.str().find("with the stub " + beside.lexically_normal().string()),
            std::string::npos)
      << out_.str();

  fs::remove(beside);
  fs::remove(packaged);
  // With neither stub present the build exits with 1, the error names the path beside the tool,
  // and no .scr is written.
  EXPECT_EQ(build("none.scr"), 1);
  EXPECT_NE(err_.str().find("no stub at " + beside.string()), std::string::npos) << err_.str();
  EXPECT_FALSE(fs::exists(folder_ / "none.scr"));
}

}  // namespace
}  // namespace flarebox
