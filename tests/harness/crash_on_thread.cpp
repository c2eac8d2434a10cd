// Harness probe: a second thread reads address 0 while the first waits for it; the
// program never returns normally. Exit code 0 would mean a crash passed for success.
#include <windows.h>

#include <cstdio>

namespace {

DWORD WINAPI ReadAddressZero(void*) {
  std::printf("second thread about to fault\n");
  std::fflush(stdout);
  return *static_cast<volatile DWORD*>(nullptr);
}

}  // namespace

int main() {
  const HANDLE thread = CreateThread(nullptr, 0, ReadAddressZero, nullptr, 0, nullptr);
  if (thread == nullptr) return 2;
  WaitForSingleObject(thread, INFINITE);
  std::printf("the second thread ended without a fault\n");
  return 0;
}
