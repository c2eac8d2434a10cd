// Stands in for the Windows 95 family's PASSWORD.CPL in the player's Windows tests (test code,
// never shipped). VerifyScreenSavePwd logs that it was asked, and by a window of which class,
// to the file named by VX_PASSWORD_LOG, and accepts only while the file named by
// VX_PASSWORD_ACCEPT exists, so a test refuses first and accepts later.
#include <windows.h>

#include <cstdio>

namespace {

bool Environment(const char* name, char* value, DWORD size) {
  const DWORD length = GetEnvironmentVariableA(name, value, size);
  return length > 0 && length < size;
}

}  // namespace

extern "C" BOOL WINAPI VerifyScreenSavePwd(HWND owner) {
  char class_name[64] = "none";
  if (owner != nullptr) GetClassNameA(owner, class_name, sizeof class_name);
  char path[MAX_PATH];
  const bool accept = Environment("VX_PASSWORD_ACCEPT", path, sizeof path) &&
                      GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
  if (Environment("VX_PASSWORD_LOG", path, sizeof path)) {
    if (FILE* file = std::fopen(path, "ab")) {
      std::fprintf(file, "VerifyScreenSavePwd %s %s\n", class_name,
                   accept ? "accepted" : "refused");
      std::fclose(file);
    }
  }
  return accept ? TRUE : FALSE;
}
