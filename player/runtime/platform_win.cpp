// Windows services of the runtime: kernel threads, mutexes, semaphores and events, the
// multimedia timer resolution and sequential-scan file handles.
#include <windows.h>
#include <mmsystem.h>

#include <mutex>

#include "player/runtime/platform.h"

namespace vx {
namespace {

// Every Windows object here is a HANDLE kept in the classes' opaque void pointers.
HANDLE AsHandle(void* native) { return static_cast<HANDLE>(native); }

// Maps runtime priorities to Windows thread priority levels; kNormal, and any value not listed,
// gives THREAD_PRIORITY_NORMAL.
int WindowsPriority(ThreadPriority priority) {
  switch (priority) {
    case ThreadPriority::kBelowNormal:
      return THREAD_PRIORITY_BELOW_NORMAL;
    case ThreadPriority::kTimeCritical:
      return THREAD_PRIORITY_TIME_CRITICAL;
    case ThreadPriority::kNormal:
      break;
  }
  return THREAD_PRIORITY_NORMAL;
}

// Body and context go on the heap so that a single pointer can pass through CreateThread's one
// parameter.
struct ThreadStart {
  Thread::Body body;
  void* context;
};

DWORD WINAPI ThreadEntry(void* parameter) {
  // The start record is copied and freed before the body runs, so it is released even if the body
  // runs until the thread ends.
  const ThreadStart start = *static_cast<ThreadStart*>(parameter);
  delete static_cast<ThreadStart*>(parameter);
  start.body(start.context);
  return 0;
}

// Counts BeginFineTimer holders across threads so timeBeginPeriod(1) and timeEndPeriod(1) are each
// called once per span of use.
std::mutex timer_mutex;
int timer_users = 0;

}  // namespace

Thread::~Thread() { Join(); }

bool Thread::Start(Body body, void* context, ThreadPriority priority) {
  if (native_) return false;
  auto* start = new ThreadStart{body, context};
  // Created suspended so the priority is set before the body runs; on failure the start record is
  // freed here because ThreadEntry never will.
  HANDLE thread = CreateThread(nullptr, 0, ThreadEntry, start, CREATE_SUSPENDED, nullptr);
  if (!thread) {
    delete start;
    return false;
  }
  SetThreadPriority(thread, WindowsPriority(priority));
  ResumeThread(thread);
  native_ = thread;
  return true;
}

void Thread::SetPriority(ThreadPriority priority) {
  if (native_) SetThreadPriority(AsHandle(native_), WindowsPriority(priority));
}

// Waits for the thread to end, then closes its handle; a second call, or one on an unstarted
// thread, does nothing.
void Thread::Join() {
  if (!native_) return;
  WaitForSingleObject(AsHandle(native_), INFINITE);
  CloseHandle(AsHandle(native_));
  native_ = nullptr;
}

// Kernel mutexes: re-entrant for their owner, and several can be waited for at once.
RecursiveMutex::RecursiveMutex() : native_(CreateMutexA(nullptr, FALSE, nullptr)) {}
RecursiveMutex::~RecursiveMutex() { CloseHandle(AsHandle(native_)); }
void RecursiveMutex::Lock() { WaitForSingleObject(AsHandle(native_), INFINITE); }
bool RecursiveMutex::TryLock() {
  const DWORD result = WaitForSingleObject(AsHandle(native_), 0);
  // WAIT_ABANDONED means the previous owner ended while holding the mutex; ownership still passes
  // to the caller, so it counts as taken.
  return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}
void RecursiveMutex::Unlock() { ReleaseMutex(AsHandle(native_)); }

int LockAny(RecursiveMutex* const* mutexes, int count, uint32_t timeout_ms) {
  HANDLE handles[MAXIMUM_WAIT_OBJECTS];
  // WaitForMultipleObjects accepts at most MAXIMUM_WAIT_OBJECTS handles, so mutexes beyond that
  // are not waited for.
  count = count > MAXIMUM_WAIT_OBJECTS ? MAXIMUM_WAIT_OBJECTS : count;
  for (int i = 0; i < count; ++i) handles[i] = AsHandle(mutexes[i]->native());
  const DWORD result = WaitForMultipleObjects(DWORD(count), handles, FALSE, timeout_ms);
  // WAIT_OBJECT_0 is zero, so a result below count is the index of the mutex obtained; abandoned
  // mutexes map the same way below, and a timeout or failure gives -1.
  if (result < WAIT_OBJECT_0 + DWORD(count)) return int(result - WAIT_OBJECT_0);
  if (result >= WAIT_ABANDONED_0 && result < WAIT_ABANDONED_0 + DWORD(count)) {
    return int(result - WAIT_ABANDONED_0);
  }
  return -1;
}

Semaphore::Semaphore(int initial, int maximum)
    : native_(CreateSemaphoreA(nullptr, initial, maximum, nullptr)) {}
Semaphore::~Semaphore() { CloseHandle(AsHandle(native_)); }
// ReleaseSemaphore fails when the count would pass the maximum given at creation, which yields the
// header's false.
bool Semaphore::Release() { return ReleaseSemaphore(AsHandle(native_), 1, nullptr) != 0; }
void Semaphore::Wait() { WaitForSingleObject(AsHandle(native_), INFINITE); }
bool Semaphore::TryWait() { return WaitForSingleObject(AsHandle(native_), 0) == WAIT_OBJECT_0; }

// The second FALSE makes the event auto-reset, so the wait that it releases clears it; the third
// starts it unset.
Event::Event() : native_(CreateEventA(nullptr, FALSE, FALSE, nullptr)) {}
Event::~Event() { CloseHandle(AsHandle(native_)); }
void Event::Set() { SetEvent(AsHandle(native_)); }
bool Event::Wait(uint32_t timeout_ms) {
  return WaitForSingleObject(AsHandle(native_), timeout_ms) == WAIT_OBJECT_0;
}

void BeginFineTimer() {
  std::lock_guard<std::mutex> guard(timer_mutex);
  // Only the first holder raises the resolution and only the last, in EndFineTimer, lowers it, so
  // calls must be paired.
  if (timer_users++ == 0) timeBeginPeriod(1);
}

void EndFineTimer() {
  std::lock_guard<std::mutex> guard(timer_mutex);
  if (--timer_users == 0) timeEndPeriod(1);
}

int ProcessorCount() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwNumberOfProcessors == 0 ? 1 : int(info.dwNumberOfProcessors);
}

FileHandle OpenFileForReading(const char* path) {
  // Tries read-only sharing first; if that open fails, it retries also sharing with writers.
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  }
  return file == INVALID_HANDLE_VALUE ? kNoFile : FileHandle(file);
}

int64_t FilePosition(FileHandle file) {
  LARGE_INTEGER zero{}, position{};
  // Moving by zero from FILE_CURRENT leaves the position unchanged and reports it.
  if (!SetFilePointerEx(HANDLE(file), zero, &position, FILE_CURRENT)) return -1;
  return position.QuadPart;
}

bool SeekFile(FileHandle file, uint64_t position) {
  LARGE_INTEGER target;
  target.QuadPart = LONGLONG(position);
  return SetFilePointerEx(HANDLE(file), target, nullptr, FILE_BEGIN) != 0;
}

size_t ReadFile(FileHandle file, void* destination, size_t bytes) {
  size_t done = 0;
  while (done < bytes) {
    DWORD got = 0;
    // ReadFile takes a DWORD count, so large requests go in chunks of at most 0x40000000 bytes; a
    // failed read or zero bytes read ends the loop with the partial total.
    const DWORD asked = DWORD(bytes - done > 0x40000000 ? 0x40000000 : bytes - done);
    if (!::ReadFile(HANDLE(file), static_cast<uint8_t*>(destination) + done, asked, &got, nullptr) ||
        got == 0) {
      break;
    }
    done += got;
  }
  return done;
}

void CloseFile(FileHandle file) { CloseHandle(HANDLE(file)); }

}  // namespace vx
