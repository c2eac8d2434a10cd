/*
 * Hands out 32-byte aligned blocks, each tagged in its two preceding bytes with its distance from
 * the raw allocation and the allocator that supplied it, so RuntimeFree can route it back.
 * GroupedAllocation collects part sizes through Register, then Allocate obtains one zeroed block
 * and writes each part's address into its slot.
 */
#include "player/runtime/runtime_memory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace vx {
namespace {

enum AllocatorKind : uint8_t { kSystemHeap = 1, kCustom = 2 };

std::atomic<void* (*)(size_t)> custom_allocate{nullptr};
std::atomic<void (*)(void*)> custom_release{nullptr};

size_t RoundUp32(size_t bytes) { return (bytes + kRuntimeAlignment - 1) & ~(kRuntimeAlignment - 1); }

}  // namespace

void InstallCustomAllocator(const CustomAllocator& allocator) {
  const bool complete = allocator.allocate && allocator.release;
  custom_allocate.store(complete ? allocator.allocate : nullptr);
  custom_release.store(complete ? allocator.release : nullptr);
}

void* RuntimeAllocate(size_t bytes) {
  // The padding adds the alignment plus two tag bytes; this check keeps that sum from overflowing
  // size_t.
  if (bytes > SIZE_MAX - 2 * kRuntimeAlignment) return nullptr;
  const size_t padded = bytes + kRuntimeAlignment + 2;
  void* (*allocate)(size_t) = custom_allocate.load();
  const AllocatorKind kind = allocate ? kCustom : kSystemHeap;
  uint8_t* raw = static_cast<uint8_t*>(allocate ? allocate(padded) : std::malloc(padded));
  if (!raw) return nullptr;
  // Skips at least two bytes, then rounds up to 32: raw at 0x1000 gives 0x1020 and raw at 0x101F
  // gives 0x1040, so the distance stays within 2 to 33 and fits one byte.
  const uintptr_t start = (reinterpret_cast<uintptr_t>(raw) + 2 + kRuntimeAlignment - 1) &
                          ~uintptr_t(kRuntimeAlignment - 1);
  uint8_t* block = reinterpret_cast<uint8_t*>(start);
  block[-2] = uint8_t(block - raw);
  block[-1] = kind;
  return block;
}

void RuntimeFree(void* pointer) {
  if (!pointer) return;
  uint8_t* block = static_cast<uint8_t*>(pointer);
  uint8_t* raw = block - block[-2];
  // A custom block goes to whatever release function is installed now; if none is, the block is
  // not freed.
  if (block[-1] == kCustom) {
    if (void (*release)(void*) = custom_release.load()) release(raw);
    return;
  }
  std::free(raw);
}

void GroupedAllocation::Register(void** slot, size_t bytes) {
  if (count_ == kMaxParts) {
    overflow_ = true;
    return;
  }
  parts_[count_++] = {slot, total_};
  // A zero-byte part still takes 32 bytes, so every registered part has its own offset.
  const size_t rounded = RoundUp32(bytes == 0 ? 1 : bytes);
  total_ += rounded;
  if (rounded % 1024 == 0) total_ += kRuntimeAlignment;
}

bool GroupedAllocation::Allocate() {
  if (overflow_) return false;
  block_ = RuntimeAllocate(total_);
  if (!block_) return false;
  std::memset(block_, 0, total_);
  for (int i = 0; i < count_; ++i) *parts_[i].slot = static_cast<uint8_t*>(block_) + parts_[i].offset;
  return true;
}

}  // namespace vx
