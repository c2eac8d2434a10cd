// The commands of the tool, each given its own arguments (after the command name).
#pragma once

#include <ostream>

#include "tools/infs/arguments.h"

namespace infs::tool {

int ListCommand(const Arguments& arguments, std::ostream& out);
int CatCommand(const Arguments& arguments, std::ostream& out);
int ExtractCommand(const Arguments& arguments, std::ostream& out, std::ostream& err);
int VerifyCommand(const Arguments& arguments, std::ostream& out);
int PackCommand(const Arguments& arguments, std::ostream& out);

}  // namespace infs::tool
