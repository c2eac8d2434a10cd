/*
 * Tests ApplyProjectSettings and PlanExitUrl. ApplyProjectSettings fills TStubGlobals from
 * settings text and reads the frame header of a movie that is picked by the saver mode and opened
 * through an archive opener. PlanExitUrl decides, from the settings and a stored marker value,
 * whether to open the exit URL and whether to write the marker. FakeArchive serves movies made by
 * WriteTestMovie under archive paths, so the header fields can be checked against known frames.
 */
#include "saver/stub_globals.h"

#include <gtest/gtest.h>

#include <map>

#include "saver/exit_url.h"
#include "archive/memory_stream.h"
#include "tests/stub/test_movie.h"

namespace stub {
namespace {

// Archive files by name, opened as memory streams.
class FakeArchive {
 public:
  // A second Add under the same name replaces the earlier bytes.
  void Add(const std::string& name, std::vector<uint8_t> bytes) { files_[name] = std::move(bytes); }
  // The returned opener captures this, so the FakeArchive must outlive every call to it. Each call
  // counts in opened_, and a name that was never added gives nullptr.
  ArchiveFileOpener Opener() {
    return [this](const std::string& name) -> infs::StreamPtr {
      ++opened_;
      const auto found = files_.find(name);
      if (found == files_.end()) return nullptr;
      // A fresh stream is built on each call, so opening the same name twice gives two separate
      // streams.
      auto stream = std::make_unique<infs::TMemoryStream>();
      stream->WriteBuffer(found->second.data(), found->second.size());
      return stream;
    };
  }
  int opened_ = 0;

 private:
  std::map<std::string, std::vector<uint8_t>> files_;
};

// The frame runs from 0 to xmax and 0 to ymax twips; the rest stays at TestMovie's defaults.
std::vector<uint8_t> Movie(bool compressed, int32_t xmax, int32_t ymax) {
  testing::TestMovie movie;
  movie.compressed = compressed;
  movie.xmax = xmax;
  movie.ymax = ymax;
  return testing::WriteTestMovie(movie);
}

TProjectSettings Reference() {
  TProjectSettings settings;
  settings.SetText(
      "Common-ProjName=Ocean\r\nCommon-ProjID={11111111-2222-3333-4444-555555555555}\r\n"
      "Common-Email=me@example.org\r\nCommon-Homepage=http://example.org/\r\n"
      "Flash-StartFile=intro.swf\r\nFlash-StartVars=a=1&b=2\r\n"
      "Flash-SCRSettingsFile=setup.swf\r\n");
  return settings;
}

TEST(StubGlobals, FilledFromTheSettingsWithTheMovieOfTheMode) {
  FakeArchive archive;
  // The two movies differ in both signature and frame size, so the header shows which one the mode
  // opened.
  archive.Add("data\\intro.swf", Movie(false, 6400, 4800));
  archive.Add("settings\\setup.swf", Movie(true, 11000, 8000));
  const TProjectSettings settings = Reference();

  // Run, preview and password modes all take Flash-StartFile under data\\; configure alone takes
  // Flash-SCRSettingsFile below.
  for (TSaverMode mode : {smRun, smPreview, smPassword}) {
    TStubGlobals globals;
    globals.Mode = mode;
    ApplyProjectSettings(settings, archive.Opener(), globals);
    EXPECT_EQ(globals.ProjectName, "Ocean");
    EXPECT_EQ(globals.ProjectId, "{11111111-2222-3333-4444-555555555555}");
    EXPECT_EQ(globals.Email, "me@example.org");
    EXPECT_EQ(globals.Homepage, "http://example.org/");
    // The storage key is a fixed registry path followed by the project id exactly as written.
    EXPECT_EQ(globals.StorageKey, "SOFTWARE\\Flarebox\\{11111111-2222-3333-4444-555555555555}");
    EXPECT_EQ(globals.StartVars, "a=1&b=2");
    EXPECT_EQ(globals.MoviePath, "data\\intro.swf");
    EXPECT_EQ(globals.FlashHeader.Xmax, 6400);
    EXPECT_EQ(globals.FlashHeader.Ymax, 4800);
  }
  TStubGlobals globals;
  globals.Mode = smConfigure;
  ApplyProjectSettings(settings, archive.Opener(), globals);
  EXPECT_EQ(globals.MoviePath, "settings\\setup.swf");
  EXPECT_EQ(std::string(globals.FlashHeader.Signature, 3), "CWS");
  EXPECT_EQ(globals.FlashHeader.Xmax, 11000);
  EXPECT_EQ(globals.FlashHeader.Ymax, 8000);
}

TEST(StubGlobals, NoMovieLeavesTheHeaderZero) {
  FakeArchive archive;
  TStubGlobals globals;
  globals.Mode = smConfigure;
  globals.FlashHeader.Xmax = 99;
  TProjectSettings settings;
  settings.SetText("Common-ProjName=x");
  ApplyProjectSettings(settings, archive.Opener(), globals);
  EXPECT_EQ(globals.MoviePath, "settings\\");
  EXPECT_EQ(globals.FlashHeader.Xmax, 0);
  EXPECT_EQ(globals.StorageKey, "SOFTWARE\\Flarebox\\");
}

TEST(ExitUrl, OpensOncePerUserOnlyWhenAskedTo) {
  struct Case {
    const char* settings;
    uint32_t marker;
    bool open;
    bool write_marker;
  };
  // Read across the cases: nothing opens unless ExitURLEnabled is 1. With ExitURLOnce=1, a marker
  // of 1 stops the opening, while 0 or 2 opens the URL and asks for the marker to be written. The
  // last case shows that the keys match whatever their case, and that "yes" does not count as a
  // once setting.
  const Case cases[] = {
      {"", 0, false, false},
      {"Misc-ExitURLEnabled=0\r\nMisc-ExitURLOnce=1", 0, false, false},
      {"Misc-ExitURLEnabled=1", 0, true, false},
      {"Misc-ExitURLEnabled=1", 1, true, false},
      {"Misc-ExitURLEnabled=1\r\nMisc-ExitURLOnce=1", 0, true, true},
      {"Misc-ExitURLEnabled=1\r\nMisc-ExitURLOnce=1", 1, false, false},
      {"Misc-ExitURLEnabled=1\r\nMisc-ExitURLOnce=1", 2, true, true},
      {"misc-exiturlenabled=1\r\nMisc-ExitURLOnce=yes", 1, true, false},
  };
  for (const Case& c : cases) {
    TProjectSettings settings;
    settings.SetText(c.settings);
    const ExitUrlPlan plan = PlanExitUrl(settings, c.marker);
    EXPECT_EQ(plan.open, c.open) << c.settings << " marker " << c.marker;
    EXPECT_EQ(plan.write_marker, c.write_marker) << c.settings << " marker " << c.marker;
  }
}

}  // namespace
}  // namespace stub
