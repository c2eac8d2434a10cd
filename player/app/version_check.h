// When the player offers to look for a newer version: a pure function of today's date, the
// date stored at the last check and the build date.
#pragma once

#include <string>

namespace vx {

inline constexpr char kBuildDate[] = "2008-01-15";
inline constexpr char kVersionCheckCaption[] = "New version check...";
inline constexpr char kVersionCheckQuestion[] =
    "It's been a while since you checked for a more recent Vexa version.\n\nWould you like to "
    "check for a newer version of Vexa on the Internet?\n\nIf you choose to check for a new "
    "version, Vexa will close to allow the update to install.";

struct CalendarDate {
  int year = 0, month = 0, day = 0;
};

// "%04i-%02i-%02i": dates compare as this text.
std::string DateText(CalendarDate date);

// Two months back; January and February go to November and December of the year before.
CalendarDate TwoMonthsBefore(CalendarDate date);
// Seven days back; days 1-7 become day + 23 of the month before (not checked against the
// month's length: the result is only compared as text).
CalendarDate SevenDaysBefore(CalendarDate date);

// True when the build is more than two months old and the last check more than a week ago.
bool VersionCheckDue(CalendarDate today, const std::string& last_check,
                     const std::string& build_date = kBuildDate);

}  // namespace vx
