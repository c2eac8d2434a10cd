// JSON string literals for texts that may hold any byte: quotes, backslashes and control
// characters escaped, bytes above 0x7F written as the code point of the same number.
#pragma once

#include <string>

namespace vx {

std::string JsonString(const std::string& text);

}  // namespace vx
