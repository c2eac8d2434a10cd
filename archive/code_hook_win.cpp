#include "archive/code_hook_win.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <stdexcept>
#include <system_error>

#include "archive/suspended_threads_win.h"
#include "archive/x86_live_patch.h"
#include "archive/x86_trampoline.h"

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

// Writes `count` bytes at `address` and fills up to `total` with `fill`, made live so that
// a thread running into the entry meanwhile never executes a torn instruction: it runs
// either the old entry or the new one, or waits on a jump to itself for a moment.
bool WriteCode(uint8_t* address, const uint8_t* bytes, size_t count, uint8_t fill, size_t total) {
  DWORD previous;
  if (!VirtualProtect(address, total, PAGE_EXECUTE_READWRITE, &previous)) return false;
  const bool written = WriteLiveCode(address, bytes, count, fill, total);
  DWORD ignored;
  VirtualProtect(address, total, previous, &ignored);
  FlushInstructionCache(GetCurrentProcess(), address, total);
  return written;
}

// WriteCode with the other threads held still. One that stands after the first byte of
// the range, between two instructions of what changes (after the push of the patch, say,
// before its return), would resume in the middle of different code: it is let run on for
// a moment first, as long as it does not stay there.
bool WritePatch(uint8_t* address, const uint8_t* bytes, size_t count, uint8_t fill, size_t total) {
  if (count == 0) return true;
  for (int wait = 0;; ++wait) {
    if (wait > 0) Sleep(1);
    SuspendedThreads others;
    if (!others.AnyAt(address + 1, address + total) || wait == kMostWaits) {
      return WriteCode(address, bytes, count, fill, total);
    }
  }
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
  // The slot is ready before the first call can arrive through the patch.
  slot.store(trampoline);
  if (!WritePatch(target, patch, patch_length, 0x90, plan.patched)) {
    slot.store(nullptr);
    return false;
  }
  record.release();
  return true;
}

}  // namespace

bool InstallHook(void* target, const void* replacement, HookSlot& slot) {
  slot.store(nullptr);
  try {
    return InstallHookOrThrow(static_cast<uint8_t*>(target), replacement, slot);
  } catch (const std::exception&) {
    slot.store(nullptr);
    return false;
  }
}

void RemoveHook(HookSlot& slot) {
  void* trampoline = slot.load();
  if (trampoline == nullptr) return;
  auto* record = reinterpret_cast<RedirectionHook*>(trampoline) - 1;
  if (record->marker != RedirectionHook::kMarker) return;
  auto* target = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(record->target));
  WritePatch(target, record->saved_bytes, record->saved_count, 0, record->saved_count);
  slot.store(target);
  record->marker = 0;
  // The record stays allocated: a thread that read the slot just before may still be on
  // its way through the trampoline, and freed memory would soon hold another hook's code.
}

}  // namespace vx
