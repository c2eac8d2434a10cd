/*
 * Converts a day count since 30 December 1899 into "YYYY-MM-DDTHH:MM:SS" with std::chrono calendar
 * types.
 */
#include "tools/infs/archive_time.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace infs::tool {

std::string FormatArchiveTime(double days) {
  using namespace std::chrono;
  constexpr double kLowest = -693593;   // 1 January of year 1
  constexpr double kHighest = 2958466;  // 1 January of year 10000
  // The comparison is negated so that NaN fails both tests and yields "".
  if (!(days >= kLowest && days < kHighest)) return {};
  // floor keeps the fraction non-negative: -0.25 gives whole -1 and fraction 0.75, which is 18:00
  // on 29 December 1899.
  const double whole = std::floor(days);
  // The fraction is rounded to whole seconds and can reach 86400: 0.9999999 days becomes 86400 s,
  // carried into the next day below with a time of 00:00:00.
  const auto seconds = static_cast<long>(std::lround((days - whole) * 86400.0));
  const sys_days date =
      sys_days(1899y / December / 30) + std::chrono::days(static_cast<int>(whole));
  const year_month_day ymd(date + std::chrono::days(seconds / 86400));
  const long of_day = seconds % 86400;
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02ld:%02ld:%02ld", int{ymd.year()},
                unsigned{ymd.month()}, unsigned{ymd.day()}, of_day / 3600, of_day / 60 % 60,
                of_day % 60);
  return text;
}

}  // namespace infs::tool
