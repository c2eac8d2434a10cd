/*
 * Decides whether to offer a version check by writing dates as zero-padded text and comparing them
 * as strings, which orders them by date. MonthBefore crosses at most one year boundary, which is
 * enough for the one or two months its callers step back.
 */
#include "player/app/version_check.h"

#include <cstdio>

namespace vx {
namespace {

CalendarDate MonthBefore(CalendarDate date, int months) {
  date.month -= months;
  if (date.month < 1) {
    date.month += 12;
    --date.year;
  }
  return date;
}

}  // namespace

std::string DateText(CalendarDate date) {
  char text[40];
  std::snprintf(text, sizeof text, "%04i-%02i-%02i", date.year, date.month, date.day);
  return text;
}

CalendarDate TwoMonthsBefore(CalendarDate date) {
  return MonthBefore(date, 2);
}

CalendarDate SevenDaysBefore(CalendarDate date) {
  if (date.day > 7) {
    date.day -= 7;
    return date;
  }
  date = MonthBefore(date, 1);
  date.day += 23;
  return date;
}

bool VersionCheckDue(CalendarDate today, const std::string& last_check,
                     const std::string& build_date) {
  // If the build date is on or after the date two months ago, no check is offered.
  if (DateText(TwoMonthsBefore(today)) <= build_date) return false;
  return last_check < DateText(SevenDaysBefore(today));
}

}  // namespace vx
