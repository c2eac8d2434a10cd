// Service threads: at most eight, each running passes over its client nodes at a fixed
// rate. A pass asks every node for its priority, then serves the most urgent node
// whose client mutex comes free first, until nobody wants service. The playback core
// keeps one thread for reading ahead (60 passes a second) and one for sound (13).
#pragma once

#include <atomic>
#include <cstdint>

#include "player/runtime/platform.h"

namespace vx {

struct ServiceNode {
  // 0: nothing to do in this pass; otherwise larger is more urgent (unsigned).
  uint32_t (*priority)(ServiceNode& node, uint32_t tick) = nullptr;
  void (*work)(ServiceNode& node, uint32_t tick) = nullptr;
  RecursiveMutex* mutex = nullptr;  // the client's own lock, held around the work
  void* client = nullptr;
  std::atomic<uint32_t> last_tick{0};
  ServiceNode* next = nullptr;
};

class ServiceThread;

constexpr int kMaxServiceThreads = 8;
constexpr int kIoServiceRate = 60;
constexpr int kSoundServiceRate = -13;  // negative: below-normal priority

// The library-wide thread behind `slot` (created on first use with `rate`) takes the
// node. False when no thread could be started.
bool RegisterServiceNode(ServiceThread** slot, int rate, ServiceNode* node);
// Takes the node off its thread; the thread stops when its last node leaves.
void UnregisterServiceNode(ServiceThread** slot, ServiceNode* node);

// The two threads of the playback core.
extern ServiceThread* io_service_thread;
extern ServiceThread* sound_service_thread;

}  // namespace vx
