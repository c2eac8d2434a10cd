/*
 * Loads a named library only by its full path inside the system folder, with critical-error
 * message boxes turned off just for the load.
 */
#include "player/runtime/system_library_win.h"

#include <string>

namespace vx {

HMODULE LoadSystemLibrary(const char* name) {
  char folder[MAX_PATH];
  const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  const std::string path = std::string(folder, length) + "\\" + name;
  const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS);
  HMODULE module = LoadLibraryA(path.c_str());
  SetErrorMode(previous);
  return module;
}

}  // namespace vx
