// The runtime's allocator: 32-byte aligned blocks from the caller's allocator when one
// is installed, else from the system heap. Two bytes before each block keep the
// distance to the real start and which allocator gave it, so that every block goes
// back where it came from even when the caller's allocator is changed meanwhile.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vx {

constexpr size_t kRuntimeAlignment = 32;

struct CustomAllocator {
  void* (*allocate)(size_t bytes) = nullptr;
  void (*release)(void* block) = nullptr;
};

// Null functions restore the system heap.
void InstallCustomAllocator(const CustomAllocator& allocator);

void* RuntimeAllocate(size_t bytes);  // null when memory runs out
void RuntimeFree(void* block);        // null is ignored

// One allocation carved into parts. Each part is registered with the slot that will
// receive its address; sizes are rounded up to 32 bytes, and a part whose rounded
// size is a multiple of 1024 is followed by 32 more bytes, so that consecutive parts
// start at different offsets modulo 1024 (they would otherwise share cache sets).
class GroupedAllocation {
 public:
  static constexpr int kMaxParts = 32;

  void Register(void** slot, size_t bytes);
  // Reserves the block and fills every slot; false (slots untouched) when memory runs
  // out or too many parts were registered.
  bool Allocate();
  void* block() const { return block_; }
  size_t total() const { return total_; }

 private:
  struct Part {
    void** slot;
    size_t offset;
  };
  Part parts_[kMaxParts];
  int count_ = 0;
  bool overflow_ = false;
  size_t total_ = 0;
  void* block_ = nullptr;
};

}  // namespace vx
