#include "archive/shadow_paths.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace infs {
namespace {

// The trailing backslash matters: a path ending exactly here gives an empty name, but the same
// path without the backslash gives no name.
constexpr std::string_view kShadow = "c:\\users\\me\\temp\\shadowdir\\";

TEST(ShadowPaths, ArchiveNameIsTheTextAfterTheFirstOccurrenceInAnyCase) {
  struct Case {
    std::string path;
    std::optional<std::string> name;
  };
  const Case cases[] = {
      {"c:\\users\\me\\temp\\shadowdir\\data\\movie.swf", "data\\movie.swf"},
      {"C:\\USERS\\ME\\TEMP\\SHADOWDIR\\DATA\\MOVIE.SWF", "DATA\\MOVIE.SWF"},
      {"\\\\?\\c:\\users\\me\\temp\\shadowdir\\cfg\\settings.cfg", "cfg\\settings.cfg"},
      {"c:\\users\\me\\temp\\shadowdir\\", ""},
      {"c:\\users\\me\\temp\\shadowdir", std::nullopt},
      {"c:\\users\\me\\temp\\other\\data\\movie.swf", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<std::string_view> name = ShadowRelativeName(c.path, kShadow);
    // Presence is asserted first, so c.name is only dereferenced when both sides hold a value.
    ASSERT_EQ(name.has_value(), c.name.has_value()) << c.path;
    if (name) {
      EXPECT_EQ(std::string(*name), *c.name) << c.path;
    }
  }
}

TEST(ShadowPaths, ArchiveNameIsCutAt9999Characters) {
  // 10000 characters follow the directory, one over the limit, so the name loses exactly its last
  // character.
  const std::string path = std::string(kShadow) + std::string(10000, 'x');
  EXPECT_EQ(ShadowRelativeName(path, kShadow)->size(), 9999u);
}

TEST(ShadowPaths, OnlyTheShadowDirectoryItselfPassesTheDirectoryTest) {
  EXPECT_TRUE(IsShadowDirectoryPath("c:\\users\\me\\temp\\shadowdir\\", kShadow));
  EXPECT_TRUE(IsShadowDirectoryPath("C:\\Users\\Me\\Temp\\ShadowDir", kShadow));
  EXPECT_FALSE(IsShadowDirectoryPath("c:\\", kShadow));
  EXPECT_FALSE(IsShadowDirectoryPath("c:\\users\\me\\temp", kShadow));
  EXPECT_FALSE(IsShadowDirectoryPath("c:\\users\\me\\temp\\shadowdir\\data", kShadow));
  EXPECT_FALSE(IsShadowDirectoryPath("", kShadow));
}

}  // namespace
}  // namespace infs
