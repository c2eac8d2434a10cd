// Archive names ("cfg\settings.cfg") compare without regard to the case of A-Z only.
#pragma once

#include <string>
#include <string_view>

namespace infs {

bool SameArchiveName(std::string_view a, std::string_view b);
std::string FoldArchiveName(std::string_view name);  // A-Z to a-z, other bytes kept

}  // namespace infs
