// The new-version check's dates, worked by hand from its month and day rules.
#include "player/app/version_check.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(VersionCheckTest, DatesGoBackByTheirRules) {
  EXPECT_EQ(DateText({2009, 3, 5}), "2009-03-05");
  EXPECT_EQ(DateText(TwoMonthsBefore({2009, 3, 31})), "2009-01-31");
  EXPECT_EQ(DateText(TwoMonthsBefore({2009, 2, 10})), "2008-12-10");
  EXPECT_EQ(DateText(TwoMonthsBefore({2009, 1, 5})), "2008-11-05");
  EXPECT_EQ(DateText(SevenDaysBefore({2009, 3, 8})), "2009-03-01");
  EXPECT_EQ(DateText(SevenDaysBefore({2009, 3, 7})), "2009-02-30");  // days are not validated
  EXPECT_EQ(DateText(SevenDaysBefore({2009, 3, 1})), "2009-02-24");
  EXPECT_EQ(DateText(SevenDaysBefore({2009, 1, 3})), "2008-12-26");
}

TEST(VersionCheckTest, DueOnlyForAnOldBuildAndAnOldCheck) {
  const struct {
    CalendarDate today;
    const char* last_check;
    bool due;
  } cases[] = {
      {{2008, 3, 15}, "2008-01-15", false},  // two months back is the build date
      {{2008, 3, 16}, "2008-01-15", true},
      {{2009, 1, 5}, "2008-12-28", false},  // checked exactly a week ago
      {{2009, 1, 5}, "2008-12-27", true},
      {{2026, 12, 13}, "2026-12-13", false},
      {{2026, 12, 13}, "2026-12-05", true},
      {{2008, 2, 20}, "2000-01-01", false},  // 2007-12-20: older than the build
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VersionCheckDue(c.today, c.last_check), c.due)
        << DateText(c.today) << " after " << c.last_check;
  }
}

}  // namespace
}  // namespace vx
