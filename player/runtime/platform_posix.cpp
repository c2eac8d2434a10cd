// Linux services of the runtime, on the standard library's threads and the POSIX file
// calls. Thread priorities and the timer resolution have no equivalent worth taking
// here: the native build exists for tests and benchmarks.
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "player/runtime/platform.h"

namespace vx {
namespace {

// State behind a Semaphore's opaque pointer: count and maximum are read and changed only under
// mutex, and changed wakes one waiter each time Release raises the count.
struct SemaphoreState {
  std::mutex mutex;
  std::condition_variable changed;
  int count;
  int maximum;
};

// State behind an Event's opaque pointer; set stays true until a Wait consumes it, which gives the
// auto-reset behaviour.
struct EventState {
  std::mutex mutex;
  std::condition_variable changed;
  bool set = false;
};

// Recovers the std::recursive_mutex that RecursiveMutex holds behind its opaque pointer.
std::recursive_mutex& AsMutex(void* native) { return *static_cast<std::recursive_mutex*>(native); }

}  // namespace

Thread::~Thread() { Join(); }

// The priority is ignored on this system. A second Start while a thread is held returns false
// rather than replacing it.
bool Thread::Start(Body body, void* context, ThreadPriority) {
  if (native_) return false;
  native_ = new std::thread(body, context);
  return true;
}

void Thread::SetPriority(ThreadPriority) {}

// Does nothing on a thread never started or already joined, so the destructor can always call it;
// the std::thread is freed and the slot cleared so Start may run again.
void Thread::Join() {
  if (!native_) return;
  auto* thread = static_cast<std::thread*>(native_);
  thread->join();
  delete thread;
  native_ = nullptr;
}

RecursiveMutex::RecursiveMutex() : native_(new std::recursive_mutex) {}
RecursiveMutex::~RecursiveMutex() { delete &AsMutex(native_); }
void RecursiveMutex::Lock() { AsMutex(native_).lock(); }
bool RecursiveMutex::TryLock() { return AsMutex(native_).try_lock(); }
void RecursiveMutex::Unlock() { AsMutex(native_).unlock(); }

// Polls rather than blocks: each round tries every mutex in order, so the lowest free index wins,
// and yields between rounds until the deadline passes. A zero timeout still tries each mutex once
// before returning -1.
int LockAny(RecursiveMutex* const* mutexes, int count, uint32_t timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    for (int i = 0; i < count; ++i) {
      if (mutexes[i]->TryLock()) return i;
    }
    if (std::chrono::steady_clock::now() >= deadline) return -1;
    sched_yield();
  }
}

Semaphore::Semaphore(int initial, int maximum)
    : native_(new SemaphoreState{{}, {}, initial, maximum}) {}
Semaphore::~Semaphore() { delete static_cast<SemaphoreState*>(native_); }

bool Semaphore::Release() {
  auto& state = *static_cast<SemaphoreState*>(native_);
  {
    std::lock_guard<std::mutex> guard(state.mutex);
    // At the cap the count is left unchanged and false is returned, as the header promises.
    if (state.count >= state.maximum) return false;
    ++state.count;
  }
  state.changed.notify_one();
  return true;
}

void Semaphore::Wait() {
  auto& state = *static_cast<SemaphoreState*>(native_);
  std::unique_lock<std::mutex> guard(state.mutex);
  // The predicate absorbs spurious wakeups; the count is taken only once it is positive.
  state.changed.wait(guard, [&] { return state.count > 0; });
  --state.count;
}

bool Semaphore::TryWait() {
  auto& state = *static_cast<SemaphoreState*>(native_);
  std::lock_guard<std::mutex> guard(state.mutex);
  if (state.count == 0) return false;
  --state.count;
  return true;
}

Event::Event() : native_(new EventState) {}
Event::~Event() { delete static_cast<EventState*>(native_); }

void Event::Set() {
  auto& state = *static_cast<EventState*>(native_);
  {
    std::lock_guard<std::mutex> guard(state.mutex);
    state.set = true;
  }
  // All waiters wake, but the first to relock the mutex clears set, so only that one returns true
  // and the rest keep waiting.
  state.changed.notify_all();
}

bool Event::Wait(uint32_t timeout_ms) {
  auto& state = *static_cast<EventState*>(native_);
  std::unique_lock<std::mutex> guard(state.mutex);
  // With a predicate, wait_for returns false only when the timeout passes with set still false; an
  // already pending set returns at once.
  if (!state.changed.wait_for(guard, std::chrono::milliseconds(timeout_ms),
                              [&] { return state.set; })) {
    return false;
  }
  state.set = false;
  return true;
}

void BeginFineTimer() {}
void EndFineTimer() {}

int ProcessorCount() {
  const unsigned count = std::thread::hardware_concurrency();
  // hardware_concurrency may report 0 when it cannot tell; the result is kept at least 1.
  return count == 0 ? 1 : int(count);
}

FileHandle OpenFileForReading(const char* path) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return kNoFile;
  // Only a hint about sequential access; its result is not checked.
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  return fd;
}

int64_t FilePosition(FileHandle file) { return lseek(int(file), 0, SEEK_CUR); }

bool SeekFile(FileHandle file, uint64_t position) {
  // lseek returns the new offset or -1, so success means the returned offset equals the requested
  // one.
  return lseek(int(file), off_t(position), SEEK_SET) == off_t(position);
}

size_t ReadFile(FileHandle file, void* destination, size_t bytes) {
  size_t done = 0;
  while (done < bytes) {
    // read may return fewer bytes than asked, so the loop continues until the total is reached; 0
    // at end of file or -1 on error stops it and the partial count is returned.
    const ssize_t got = read(int(file), static_cast<uint8_t*>(destination) + done, bytes - done);
    if (got <= 0) break;
    done += size_t(got);
  }
  return done;
}

void CloseFile(FileHandle file) { close(int(file)); }

}  // namespace vx
