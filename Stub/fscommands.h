// Where the movie's FSCommands arrive, from the main form's control and from the preview's.
#pragma once

#include <string>

namespace stub {

// `command` and `args` are in the system code page.
void DispatchFSCommand(const std::string& command, const std::string& args);

}  // namespace stub
