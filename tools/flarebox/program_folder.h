// The folder of the running program, where flarebox looks for the stub. From the system, not
// from argv[0], which holds only the name when the program was found through PATH.
#pragma once

#include <string>

namespace flarebox {

// The folder of the running executable; the folder of `argv0` when the system does not say.
std::string ProgramFolder(const char* argv0);

}  // namespace flarebox
