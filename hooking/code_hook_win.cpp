#include "hooking/code_hook_win.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <stdexcept>
#include <system_error>

#include "hooking/suspended_threads_win.h"
#include "hooking/x86_live_patch.h"
#include "hooking/x86_trampoline.h"

namespace vx {
namespace {

constexpr size_t kJumpLength = 5;     // E9 rel32
constexpr size_t kPushRetLength = 6;  // 68 imm32 C3
constexpr int kMostWaits = 100;       // milliseconds for a thread to leave a patched range

// Trampolines are executed, and the program runs with data-execution prevention:
// records come from a heap of our own whose pages may be executed.
HANDLE ExecutableHeap() {
  static const HANDLE heap = HeapCreate(HEAP_CREATE_ENABLE_EXECUTE, 0, 0);
  if (heap == nullptr) throw std::system_error(GetLastError(), std::system_category());
  return heap;
}

RedirectionHook* AllocateRecord(size_t size) {
  void* block = HeapAlloc(ExecutableHeap(), HEAP_ZERO_MEMORY, size);
  if (block == nullptr) throw std::system_error(ERROR_NOT_ENOUGH_MEMORY, std::system_category());
  return static_cast<RedirectionHook*>(block);
}

void FreeRecord(RedirectionHook* record) {
  if (!HeapFree(ExecutableHeap(), 0, record)) {
    throw std::system_error(GetLastError(), std::system_category());
  }
}

uint8_t* TrampolineOf(RedirectionHook* record) {
  return reinterpret_cast<uint8_t*>(record + 1);
}

uint32_t AddressOf(const void* pointer) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer));
}

struct RecordDeleter {
  void operator()(RedirectionHook* record) const { FreeRecord(record); }
};
using RecordPointer = std::unique_ptr<RedirectionHook, RecordDeleter>;

// E9 rel32 as it must read at address `from` to reach `to`.
void EncodeJump(uint8_t* out, uint32_t from, uint32_t to) {
  out[0] = 0xE9;
  const uint32_t displacement = to - (from + kJumpLength);
  std::memcpy(out + 1, &displacement, 4);
}

// Writes `count` bytes at `address` and fills up to `total` with `fill`, the other threads
// held still. One that stands after the first byte of the range, between two instructions
// of what changes (after the push of the patch, say, before its return), would resume in
// the middle of different code: it is let run on for a moment first, as long as it does
// not stay there. Nothing here may wait for a lock, since a held thread may own it.
bool WriteWithOthersHeld(uint8_t* address, const uint8_t* bytes, size_t count, uint8_t fill,
                         size_t total) {
  for (int wait = 0;; ++wait) {
    if (wait > 0) Sleep(1);
    SuspendedThreads others;
    if (!others.AnyAt(address + 1, address + total) || wait == kMostWaits) {
      return WriteLiveCode(address, bytes, count, fill, total);
    }
  }
}

// The code is made writable before the other threads are held and restored after they run
// on: changing protection takes the memory manager's locks. False, with nothing written,
// when the protection cannot be changed or memory runs out.
bool WritePatch(uint8_t* address, const uint8_t* bytes, size_t count, uint8_t fill, size_t total) {
  if (count == 0) return true;
  DWORD previous;
  if (!VirtualProtect(address, total, PAGE_EXECUTE_READWRITE, &previous)) return false;
  bool written = false;
  try {
    written = WriteWithOthersHeld(address, bytes, count, fill, total);
  } catch (const std::exception&) {
  }
  DWORD ignored;
  VirtualProtect(address, total, previous, &ignored);
  FlushInstructionCache(GetCurrentProcess(), address, total);
  return written;
}

// The committed, executable code from `target` to the end of its memory region.
std::span<const uint8_t> CodeRegionFrom(const uint8_t* target) {
  MEMORY_BASIC_INFORMATION region;
  if (VirtualQuery(target, &region, sizeof(region)) == 0 || region.State != MEM_COMMIT) return {};
  const DWORD readable = PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
  if ((region.Protect & readable) == 0 || (region.Protect & PAGE_GUARD) != 0) return {};
  const auto* end = static_cast<const uint8_t*>(region.BaseAddress) + region.RegionSize;
  return {target, static_cast<size_t>(end - target)};
}

// How the entry is moved: bytes copied to the trampoline, bytes saved for removal
// and how many of them the patch overwrites.
struct EntryPlan {
  size_t copied = 0;
  size_t saved = 0;
  size_t patched = 0;
};

EntryPlan PlanEntry(const CpuInstructionMap& map) {
  EntryPlan plan;
  plan.copied = LengthOfCpuInstructionSequence(map, kPushRetLength);
  if (plan.copied == 0) plan.copied = LengthOfCpuInstructionSequence(map, kJumpLength);
  if (plan.copied == 0) return plan;
  plan.saved = CoveringRunLength(map, kPushRetLength);
  if (plan.saved == 0) plan.saved = plan.copied;
  // The jump back from the trampoline lands at target + copied: everything the
  // patch touches must lie before it.
  plan.patched = std::min(plan.saved, plan.copied);
  return plan;
}

bool InstallHookOrThrow(uint8_t* target, const void* replacement, HookSlot& slot) {
  const CpuInstructionMap map(CodeRegionFrom(target));
  const EntryPlan plan = PlanEntry(map);
  if (plan.copied == 0 || plan.saved > sizeof(RedirectionHook::saved_bytes)) return false;

  const size_t body = RelocatedSize(map, plan.copied);
  RecordPointer record(AllocateRecord(sizeof(RedirectionHook) + body + kJumpLength));
  record->saved_count = static_cast<uint32_t>(plan.saved);
  std::memcpy(record->saved_bytes, target, plan.saved);
  record->target = AddressOf(target);
  record->marker = RedirectionHook::kMarker;
  uint8_t* trampoline = TrampolineOf(record.get());
  CopyCpuInstructionSequence(map, plan.copied, AddressOf(target), {trampoline, body},
                             AddressOf(trampoline));
  EncodeJump(trampoline + body, AddressOf(trampoline + body), AddressOf(target + plan.copied));
  FlushInstructionCache(GetCurrentProcess(), trampoline, body + kJumpLength);

  uint8_t patch[kPushRetLength];
  size_t patch_length = kPushRetLength;
  if (plan.copied == kJumpLength) {
    patch_length = kJumpLength;
    EncodeJump(patch, AddressOf(target), AddressOf(replacement));
  } else {
    const uint32_t address = AddressOf(replacement);
    patch[0] = 0x68;
    std::memcpy(patch + 1, &address, 4);
    patch[5] = 0xC3;
  }
  // The slot is ready before the first call can arrive through the patch. Until the patch
  // is live, a caller that reads it runs the moved entry and then the rest of the function.
  // Once published, the trampoline may be running on another thread: its record is kept
  // even if the patch cannot be written.
  record.release();
  void* const previous = slot.exchange(trampoline);
  if (WritePatch(target, patch, patch_length, 0x90, plan.patched)) return true;
  slot.store(previous);
  return false;
}

// After a failed installation the slot is empty, except where an earlier hook of this
// function left it holding the function itself: a replacement of that hook may still be
// on its way to calling through it.
void EmptyUnlessItHoldsTheFunction(HookSlot& slot, void* target) {
  if (slot.load() != target) slot.store(nullptr);
}

}  // namespace

bool InstallHook(void* target, const void* replacement, HookSlot& slot) {
  try {
    if (InstallHookOrThrow(static_cast<uint8_t*>(target), replacement, slot)) return true;
  } catch (const std::exception&) {
  }
  EmptyUnlessItHoldsTheFunction(slot, target);
  return false;
}

void RemoveHook(HookSlot& slot) {
  void* trampoline = slot.load();
  if (trampoline == nullptr) return;
  auto* record = reinterpret_cast<RedirectionHook*>(trampoline) - 1;
  if (record->marker != RedirectionHook::kMarker) return;
  auto* target = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(record->target));
  // An entry that could not be put back stays hooked, slot and all: the function itself
  // would lead straight back into the replacement.
  if (!WritePatch(target, record->saved_bytes, record->saved_count, 0, record->saved_count)) {
    return;
  }
  slot.store(target);
  record->marker = 0;
  // The record stays allocated: a thread that read the slot just before may still be on
  // its way through the trampoline, and freed memory would soon hold another hook's code.
}

}  // namespace vx
