/*
 * Freezes every other thread of the current process for the lifetime of a SuspendedThreads object
 * and lets the caller ask whether any frozen thread is about to run inside a byte range. The
 * constructor takes a Toolhelp snapshot of thread ids, then opens and suspends each thread. The
 * destructor resumes all of them before it closes any handle.
 */
#include "hooking/suspended_threads_win.h"

#include <tlhelp32.h>

namespace vx {
namespace {

// Returns the ids of this process's threads other than the calling one, as of the snapshot; the
// result is empty when the snapshot cannot be taken.
std::vector<DWORD> OtherThreadIds() {
  std::vector<DWORD> ids;
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return ids;
  const DWORD process = GetCurrentProcessId(), self = GetCurrentThreadId();
  THREADENTRY32 entry;
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID == process && entry.th32ThreadID != self) {
      ids.push_back(entry.th32ThreadID);
    }
  }
  CloseHandle(snapshot);
  return ids;
}

}  // namespace

SuspendedThreads::SuspendedThreads() {
  const std::vector<DWORD> ids = OtherThreadIds();
  // Nothing is allocated once the first thread is suspended: it may hold the heap's lock.
  threads_.reserve(ids.size());
  for (DWORD id : ids) {
    const HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT, FALSE, id);
    if (thread != nullptr) {
      // A thread that opens but fails to suspend is kept with suspended false, so its handle is
      // still closed and AnyAt skips it.
      threads_.push_back({thread, SuspendThread(thread) != static_cast<DWORD>(-1)});
    }
  }
}

SuspendedThreads::~SuspendedThreads() {
  for (const Thread& thread : threads_) {
    if (thread.suspended) ResumeThread(thread.handle);
  }
  for (const Thread& thread : threads_) CloseHandle(thread.handle);
}

bool SuspendedThreads::AnyAt(const uint8_t* begin, const uint8_t* end) const {
  const uintptr_t first = reinterpret_cast<uintptr_t>(begin);
  const uintptr_t last = reinterpret_cast<uintptr_t>(end);
  for (const Thread& thread : threads_) {
    CONTEXT context;
    context.ContextFlags = CONTEXT_CONTROL;
    // Asking for the context also waits until the suspension has taken hold.
    if (!thread.suspended || !GetThreadContext(thread.handle, &context)) continue;
    if (context.Eip >= first && context.Eip < last) return true;
  }
  return false;
}

}  // namespace vx
