// The other threads of this process held still while code they may run is rewritten, so
// that none of them is left between two instructions of a sequence that changes.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace vx {

// Suspends every other thread of the process that exists when it is made; resumes them
// when it is destroyed. Threads that cannot be opened or suspended are left running. No
// handle is closed while a thread is suspended: closing calls a function that may be
// hooked, and its replacement may wait for a lock that a suspended thread holds.
class SuspendedThreads {
 public:
  SuspendedThreads();
  ~SuspendedThreads();
  SuspendedThreads(const SuspendedThreads&) = delete;
  SuspendedThreads& operator=(const SuspendedThreads&) = delete;

  // True when a suspended thread's next instruction lies in [begin, end).
  bool AnyAt(const uint8_t* begin, const uint8_t* end) const;

 private:
  struct Thread {
    HANDLE handle;
    bool suspended;
  };
  std::vector<Thread> threads_;
};

}  // namespace vx
