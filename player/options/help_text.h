// The text of the "Vexa Video Player Help" box.
#pragma once

#include <string>

namespace vx {

inline constexpr char kHelpCaption[] = "Vexa Video Player Help";

std::string HelpText();

}  // namespace vx
