// A program the Windows tests let the screensaver start (as the stored player installer, or as
// the exit "URL"): it appends its own path to the file named by VX_LAUNCH_LOG and ends.
#include <windows.h>

#include <cstdio>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char log[MAX_PATH];
  char self[MAX_PATH];
  if (GetEnvironmentVariableA("VX_LAUNCH_LOG", log, sizeof log) == 0) return 1;
  GetModuleFileNameA(nullptr, self, sizeof self);
  if (FILE* file = std::fopen(log, "ab")) {
    std::fprintf(file, "%s\n", self);
    std::fclose(file);
  }
  return 0;
}
