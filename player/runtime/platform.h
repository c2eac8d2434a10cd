// The few operating-system services the playback runtime needs: threads, re-entrant
// mutexes, counting semaphores, auto-reset events, the processor count and files.
// One implementation per system (platform_posix.cpp, platform_win.cpp); the time
// services are behind TimeSource (time_source.h) so that tests can replace them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vx {

enum class ThreadPriority { kNormal, kBelowNormal, kTimeCritical };

class Thread {
 public:
  using Body = void (*)(void* context);
  Thread() = default;
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;
  ~Thread();  // joins a thread that is still running

  bool Start(Body body, void* context, ThreadPriority priority);
  void SetPriority(ThreadPriority priority);
  void Join();
  bool started() const { return native_ != nullptr; }

 private:
  void* native_ = nullptr;
};

// A mutex that its owner may take again (each take needs its own Unlock).
class RecursiveMutex {
 public:
  RecursiveMutex();
  RecursiveMutex(const RecursiveMutex&) = delete;
  RecursiveMutex& operator=(const RecursiveMutex&) = delete;
  ~RecursiveMutex();

  void Lock();
  bool TryLock();
  void Unlock();
  void* native() const { return native_; }

 private:
  void* native_;
};

// Takes whichever of `mutexes` comes free first, waiting at most `timeout_ms`.
// Returns its index, or -1 when none could be taken in time.
int LockAny(RecursiveMutex* const* mutexes, int count, uint32_t timeout_ms);

class Semaphore {
 public:
  Semaphore(int initial, int maximum);
  Semaphore(const Semaphore&) = delete;
  Semaphore& operator=(const Semaphore&) = delete;
  ~Semaphore();

  // False when the count already stands at its maximum.
  bool Release();
  void Wait();
  bool TryWait();

 private:
  void* native_;
};

// Auto-reset event: a Wait that sees it set clears it.
class Event {
 public:
  Event();
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  ~Event();

  void Set();
  // True when the event was set, false after `timeout_ms`.
  bool Wait(uint32_t timeout_ms);

 private:
  void* native_;
};

// Raises the system timer resolution to 1 ms while at least one user holds it.
void BeginFineTimer();
void EndFineTimer();

int ProcessorCount();

// Files, read-only. A handle given by a caller is the system's own handle value.
using FileHandle = intptr_t;
constexpr FileHandle kNoFile = -1;

// Opens an existing file for sequential reading, shared for reading; failing that,
// shared for reading and writing. kNoFile on failure.
FileHandle OpenFileForReading(const char* path);
// The current position, or -1.
int64_t FilePosition(FileHandle file);
bool SeekFile(FileHandle file, uint64_t position);
// Bytes read (fewer at the end of the file or on an error).
size_t ReadFile(FileHandle file, void* destination, size_t bytes);
void CloseFile(FileHandle file);

}  // namespace vx
