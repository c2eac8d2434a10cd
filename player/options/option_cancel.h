// "/-X": a later switch cancels every earlier switch with letter X.
#pragma once

#include "player/options/option_text.h"

namespace vx {

// One left-to-right pass. "/-" before a blank, a control character or the end is dropped;
// "/-X" removes its three characters and each earlier "/X" (letters without case), valid
// or not, with its value: a quoted one up to its closing quote, an unquoted one up to the
// next blank or "/".
void ApplyCancellations(OptionText* text);

}  // namespace vx
