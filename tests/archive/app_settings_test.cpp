/*
 * Tests the settings text parser and the process-wide settings: names looked up as Section-Key
 * without regard to case, the first of duplicate lines winning, each kind of line end splitting
 * lines, and Load reading a whole stream whose values GetSetting then serves.
 */
#include "saver/app_settings.h"

#include <gtest/gtest.h>

#include "archive/memory_stream.h"

namespace stub {
namespace {

TEST(ProjectSettings, LooksNamesUpWithoutRegardToCase) {
  TProjectSettings settings;
  settings.SetText(
      "Common-ProjName=My Saver\r\ncommon-checkintegrity=1\nFlash-StartVars=a=b\rFlash-X=1 \r\n"
      "Common-ProjName=second\r\nno equals sign\r\n=orphan\r\nMisc-Empty=");
  EXPECT_EQ(settings.Get("Common", "ProjName"), "My Saver");  // the first line wins
  EXPECT_EQ(settings.Get("COMMON", "CheckIntegrity"), "1");
  EXPECT_TRUE(settings.IsOn("Common", "CheckIntegrity"));
  EXPECT_EQ(settings.Get("Flash", "StartVars"), "a=b");
  EXPECT_EQ(settings.Get("Flash", "X"), "1 ");  // values are not trimmed
  // The trailing blank matters: "1" counts as on, "1 " does not.
  EXPECT_FALSE(settings.IsOn("Flash", "X"));
  EXPECT_EQ(settings.Get("Misc", "Empty"), "");
  EXPECT_EQ(settings.Get("Misc", "Missing"), "");
  // A line without '=' yields no setting under any name.
  EXPECT_EQ(settings.Get("no equals sign", ""), "");
  // All eight lines are kept, the duplicate and the unusable ones included, and the last line
  // counts though no line end follows it.
  EXPECT_EQ(settings.lines().size(), 8u);
}

TEST(ProjectSettings, LineEndsOfEveryKind) {
  TProjectSettings settings;
  // "\r\n" is one end, while "\r\r" and "\n\n" each give an empty line; the final "\r\n" adds no
  // empty line after "d-4=w".
  settings.SetText("a-1=x\r\n\r\nb-2=y\n\nc-3=z\r\rd-4=w\r\n");
  EXPECT_EQ(settings.lines(),
            (std::vector<std::string>{"a-1=x", "", "b-2=y", "", "c-3=z", "", "d-4=w"}));
}

TEST(ProjectSettings, LoadsAStreamToItsEndAndServesTheProcess) {
  std::string text;
  // Some 30,000 bytes of padding put the wanted key at the very end, without a line end, so only a
  // read of the whole stream finds it.
  for (int i = 0; i < 2000; ++i) text += "Pad-Line" + std::to_string(i) + "=v\r\n";
  text += "Common-ProjID={X}";
  const std::vector<uint8_t> bytes(text.begin(), text.end());
  infs::TMemoryViewStream stream(bytes);
  ProjectSettings().Load(stream);
  EXPECT_EQ(GetSetting("Common", "ProjID"), "{X}");
  EXPECT_EQ(GetSetting("common", "PROJID"), "{X}");
}

}  // namespace
}  // namespace stub
