#include "Stub/fscommands.h"

namespace stub {

// The movie's commands (dialogs, storage, clipboard, launching, scaling, quitting) are answered
// by the command bridge; until it is in place they are received and ignored.
void DispatchFSCommand(const std::string&, const std::string&) {}

}  // namespace stub
