/*
 * Runs periodic worker threads, at most kMaxServiceThreads in all, each owning a linked list of
 * ServiceNode entries. RegisterServiceNode creates and starts the thread for a slot on first use
 * and adds the node; UnregisterServiceNode removes it and stops and deletes the thread once its
 * list is empty. On each wake-up a thread asks every node for a priority and runs the work of the
 * highest-ranked node whose mutex it can take, repeating until no node asks.
 */
#include "player/runtime/service_threads.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace vx {

ServiceThread* io_service_thread = nullptr;
ServiceThread* sound_service_thread = nullptr;

namespace {

constexpr int kMaxWaitedMutexes = 16;
constexpr int kMaxNodesPerPass = 64;

enum ServiceState : int { kCreated = 0, kRunning = 1, kHeld = 2, kStopping = 3, kChanging = 4 };

}  // namespace

class ServiceThread {
 public:
  // The sign of rate picks the priority, negative giving below normal, and its magnitude is
  // wake-ups per second: 50 or -50 gives a 20 ms period.
  explicit ServiceThread(int rate) : period_ms_(uint32_t(1000 / std::abs(rate))), rate_(rate) {}

  bool Start() {
    // The fine timer is held for the thread's whole life; Stop or a failed start releases it.
    BeginFineTimer();
    state_.store(kRunning);
    const ThreadPriority priority = rate_ < 0 ? ThreadPriority::kBelowNormal : ThreadPriority::kNormal;
    if (thread_.Start(&ServiceThread::Body, this, priority)) return true;
    EndFineTimer();
    return false;
  }

  void Stop() {
    state_.store(kStopping);
    // Setting wake_ ends the thread's current wait at once instead of after a full period.
    thread_.SetPriority(ThreadPriority::kTimeCritical);
    wake_.Set();
    thread_.Join();
    EndFineTimer();
  }

  void Add(ServiceNode* node) {
    list_mutex_.Lock();
    node->next = first_;
    first_ = node;
    list_mutex_.Unlock();
  }

  // True when the list is empty afterwards.
  bool Remove(ServiceNode* node) {
    // kChanging makes a running Pass stop at its next check, so Remove gets list_mutex_ without
    // waiting out the whole pass.
    state_.store(kChanging);
    list_mutex_.Lock();
    for (ServiceNode** link = &first_; *link; link = &(*link)->next) {
      if (*link == node) {
        *link = node->next;
        break;
      }
    }
    const bool empty = first_ == nullptr;
    state_.store(kRunning);
    list_mutex_.Unlock();
    return empty;
  }

 private:
  static void Body(void* context) { static_cast<ServiceThread*>(context)->Loop(); }

  void Loop() {
    for (;;) {
      // A set wake_, which only Stop does, or a stop request ends the loop; a timeout means one
      // period has passed.
      if (wake_.Wait(period_ms_) || state_.load() == kStopping) return;
      list_mutex_.Lock();
      if (state_.load() == kRunning && first_) Pass();
      list_mutex_.Unlock();
    }
  }

  void Pass() {
    // Every node sees the same tick number in each round of this pass.
    const uint32_t tick = ++tick_;
    while (state_.load() == kRunning) {
      ServiceNode* wanting[kMaxNodesPerPass];
      uint32_t priorities[kMaxNodesPerPass];
      int count = 0;
      // Builds the nodes wanting work in descending priority by insertion, equal priorities
      // keeping list order; zero means no work, and collection stops once 64 are found.
      for (ServiceNode* node = first_; node && count < kMaxNodesPerPass; node = node->next) {
        const uint32_t priority = node->priority(*node, tick);
        if (priority == 0) continue;
        int at = count++;
        for (; at > 0 && priorities[at - 1] < priority; --at) {
          wanting[at] = wanting[at - 1];
          priorities[at] = priorities[at - 1];
        }
        wanting[at] = node;
        priorities[at] = priority;
      }
      if (count == 0) return;
      const int waited = std::min(count, kMaxWaitedMutexes);
      RecursiveMutex* mutexes[kMaxWaitedMutexes];
      for (int i = 0; i < waited; ++i) mutexes[i] = wanting[i]->mutex;
      // Takes the mutex of the first free node in priority order, waiting at most 1 ms; if all are
      // busy the round starts over with fresh priorities.
      const int taken = LockAny(mutexes, waited, 1);
      if (taken < 0) continue;
      // Only one node's work runs per round, then priorities are asked again, so a node keeps
      // getting turns while it reports nonzero.
      wanting[taken]->work(*wanting[taken], tick);
      mutexes[taken]->Unlock();
    }
  }

  const uint32_t period_ms_;
  const int rate_;
  std::atomic<int> state_{kCreated};
  Event wake_;
  RecursiveMutex list_mutex_;
  ServiceNode* first_ = nullptr;
  uint32_t tick_ = 0;
  Thread thread_;
};

namespace {

// Guards the thread slots and the count of threads.
std::mutex pool_mutex;
int thread_count = 0;

}  // namespace

bool RegisterServiceNode(ServiceThread** slot, int rate, ServiceNode* node) {
  std::lock_guard<std::mutex> guard(pool_mutex);
  if (!*slot) {
    if (thread_count == kMaxServiceThreads) return false;
    auto* thread = new ServiceThread(rate);
    if (!thread->Start()) {
      delete thread;
      return false;
    }
    *slot = thread;
    ++thread_count;
  }
  (*slot)->Add(node);
  return true;
}

void UnregisterServiceNode(ServiceThread** slot, ServiceNode* node) {
  std::lock_guard<std::mutex> guard(pool_mutex);
  // The thread is stopped only when removing the node leaves its list empty.
  if (!*slot || !(*slot)->Remove(node)) return;
  (*slot)->Stop();
  delete *slot;
  *slot = nullptr;
  --thread_count;
}

}  // namespace vx
