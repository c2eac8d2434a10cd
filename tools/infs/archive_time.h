// Archive creation times: days since 30 December 1899, the fraction being the time of day.
#pragma once

#include <string>

namespace infs::tool {

// "YYYY-MM-DDTHH:MM:SS"; "" for a value outside years 1-9999 or not a number.
std::string FormatArchiveTime(double days);

}  // namespace infs::tool
