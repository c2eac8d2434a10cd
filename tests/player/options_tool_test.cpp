// vxa options: the JSON a user debugging a command line sees.
#include <gtest/gtest.h>

#include <string>

#include "tools/vxa/subcommands.h"

namespace vx {
namespace {

std::string RunTool(const Arguments& arguments, int* status) {
  ::testing::internal::CaptureStdout();
  *status = RunPlayerOptions(arguments);
  return ::testing::internal::GetCapturedStdout();
}

bool Contains(const std::string& json, const std::string& part) {
  return json.find(part) != std::string::npos;
}

// The tool options before "--" add to the command line after it. The expected JSON lists three
// files, the first named ":4096" and taken from the --resource value. The /Q switch comes from the
// --winini value.
TEST(OptionsToolTest, PrintsSwitchesAndFiles) {
  int status = -1;
  // /Z is given twice and is still reported as plain true. A bare /L with no number is reported as
  // "bare".
  const std::string json =
      RunTool({"--resource", ":4096~~~~", "--winini", "/Q", "--", "vexaplay.exe",
               "\"my clip\" data.bin|77 /L /F25;2 /W-1 /Z /Z /!"},
              &status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(Contains(json, "\"result\": \"play\"")) << json;
  // Contains does a plain substring search, so these pieces must match the tool's spacing and key
  // order exactly, including the trailing ", " that ties each switch to the next.
  EXPECT_TRUE(Contains(json,
                       "\"switches\": {\"P\": null, \"L\": \"bare\", \"F\": [25, 2], "
                       "\"T\": null, \"Z\": true, "))
      << json;
  // /W-1 is reported as the fraction [-1, 1].
  EXPECT_TRUE(Contains(json, "\"W\": [-1, 1], \"H\": null, ")) << json;
  EXPECT_TRUE(Contains(json, "\"Q\": true, ")) << json;
  EXPECT_TRUE(Contains(json, "\"!\": true}")) << json;
  EXPECT_TRUE(Contains(json,
                       "\"files\": [{\"name\": \":4096\", \"form\": \"exe\", \"file\": null, "
                       "\"offset\": 4096, \"title\": \"Vexa Video Player\"}, "
                       "{\"name\": \"my clip\", \"form\": \"plain\", \"file\": \"my clip.vxa\", "
                       "\"offset\": null, \"title\": \"my clip.vxa - Vexa Video Player\"}, "
                       "{\"name\": \"data.bin|77\", \"form\": \"file_offset\", \"file\": "
                       "\"data.bin\", \"offset\": 77, \"title\": \"Vexa Video Player\"}]"))
      << json;
  // A bare /L is reported as a loop count of 0, and the frame rate repeats the /F25;2 fraction.
  EXPECT_TRUE(Contains(json, "\"loop_count\": 0")) << json;
  EXPECT_TRUE(Contains(json, "\"fast_mode\": false, \"frame_rate\": [25, 2]")) << json;
}

TEST(OptionsToolTest, ReportsHelpAndSaverBoxes) {
  int status = -1;
  // /F1;0 has a zero denominator, so the switch is marked invalid and the result becomes help. The
  // status stays 0, because only bad tool arguments change it.
  std::string json = RunTool({"--", "vexaplay.exe", "clip", "/F1;0"}, &status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(Contains(json, "\"result\": \"help\"")) << json;
  EXPECT_TRUE(Contains(json, "\"F\": {\"invalid\": \"zero denominator\"}")) << json;
  EXPECT_TRUE(Contains(json, "\"text\": \"Vexa Video Player 1.9c\\n  SYNTAX: ")) << json;
  EXPECT_TRUE(Contains(json, "\\n    /P   \\t- Preload")) << json;

  // The module and the program name end in ".SCR" in upper case. With /c:123 the result is the
  // no-settings box and its text.
  json = RunTool({"--module", "C:\\Saver.SCR", "--", "C:\\Saver.SCR", "/c:123"}, &status);
  EXPECT_TRUE(Contains(json, "\"result\": \"no_settings\"")) << json;
  EXPECT_TRUE(Contains(json, "\"text\": \"There are no settings for this screensaver.\"")) << json;

  // With the lower-case saver module, "/p 66" plays in preview mode, and the number after /p
  // becomes the preview handle.
  json = RunTool({"--module", "saver.scr", "--resource", "clip", "--", "saver.scr", "/p", "66"},
                 &status);
  EXPECT_TRUE(Contains(json,
                       "\"result\": \"play\", \"screensaver_mode\": \"preview\", "
                       "\"preview_handle\": 66"))
      << json;

  json = RunTool({"--module", "saver.scr", "--", "saver.scr", "/a"}, &status);
  EXPECT_TRUE(Contains(json, "\"result\": \"exit\"")) << json;
}

// Each call is refused with status 2: an unknown tool option (--screen, --bogus), or tool options
// with no "--" and no command line after them.
TEST(OptionsToolTest, RefusesBadToolArguments) {
  int status = -1;
  RunTool({"--screen", "12", "--", "vp", "clip"}, &status);
  EXPECT_EQ(status, 2);
  RunTool({"--resource", "clip"}, &status);
  EXPECT_EQ(status, 2);
  RunTool({"--bogus", "1", "--", "vp"}, &status);
  EXPECT_EQ(status, 2);
}

}  // namespace
}  // namespace vx
