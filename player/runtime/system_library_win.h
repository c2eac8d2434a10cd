// Loading a system DLL from the system folder only: a copy beside the program or in the
// current folder is never loaded.
#pragma once

#include <windows.h>

namespace vx {

// Null when the library is missing; the critical-error box stays suppressed meanwhile.
HMODULE LoadSystemLibrary(const char* name);

}  // namespace vx
