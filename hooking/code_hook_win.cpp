#include "hooking/code_hook_win.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <stdexcept>
#include <system_error>
#include <vector>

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

// Bytes to write over code: `count` of `bytes` at `address`, then `fill` up to `total`.
struct CodeWrite {
  uint8_t* address;
  const uint8_t* bytes;
  size_t count;
  uint8_t fill;
  size_t total;
  DWORD protection = 0;  // to restore once written
  bool writable = false;
  bool written = false;
};

// True when a held thread stands after the first byte of a write's range.
bool AnyInside(const SuspendedThreads& others, std::span<const CodeWrite> writes) {
  return std::any_of(writes.begin(), writes.end(), [&](const CodeWrite& write) {
    return write.writable && others.AnyAt(write.address + 1, write.address + write.total);
  });
}

// Makes every writable write, the other threads held still. One that stands after the first
// byte of a range, between two instructions of what changes (after the push of the patch,
// say, before its return), would resume in the middle of different code: it is let run on
// for a moment first, as long as it does not stay there. Nothing here may wait for a lock
// or allocate, since a held thread may own the lock.
void WriteWithOthersHeld(std::span<CodeWrite> writes) {
  for (int wait = 0;; ++wait) {
    if (wait > 0) Sleep(1);
    SuspendedThreads others;
    if (!AnyInside(others, writes) || wait == kMostWaits) {
      for (CodeWrite& write : writes) {
        if (write.writable) {
          write.written =
              WriteLiveCode(write.address, write.bytes, write.count, write.fill, write.total);
        }
      }
      return;
    }
  }
}

// The code is made writable before the other threads are held and restored after they run
// on: changing protection takes the memory manager's locks. Writes may share a page, so the
// protections go back last first, leaving each page as the first change found it. A write
// whose protection cannot be changed, or all of them when memory runs out, stay unwritten.
void WriteCode(std::span<CodeWrite> writes) {
  bool any = false;
  for (CodeWrite& write : writes) {
    write.written = write.count == 0;
    if (write.written) continue;
    write.writable =
        VirtualProtect(write.address, write.total, PAGE_EXECUTE_READWRITE, &write.protection) != 0;
    any = any || write.writable;
  }
  if (!any) return;
  try {
    WriteWithOthersHeld(writes);
  } catch (const std::exception&) {
  }
  for (auto write = writes.rbegin(); write != writes.rend(); ++write) {
    if (!write->writable) continue;
    DWORD ignored;
    VirtualProtect(write->address, write->total, write->protection, &ignored);
    FlushInstructionCache(GetCurrentProcess(), write->address, write->total);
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

// One entry moved to its trampoline, its patch ready, nothing published yet.
struct PreparedHook {
  HookRequest* request;
  RecordPointer record;
  uint8_t patch[kPushRetLength];
  size_t patch_length;
  size_t patched;  // bytes the patch and its fill cover
  size_t extent;   // bytes of the entry moved or saved
  void* previous = nullptr;
};

// Null, with nothing changed, when the entry cannot be decoded or moved.
std::unique_ptr<PreparedHook> PrepareOrThrow(HookRequest& request) {
  auto* target = static_cast<uint8_t*>(request.target);
  const CpuInstructionMap map(CodeRegionFrom(target));
  const EntryPlan plan = PlanEntry(map);
  if (plan.copied == 0 || plan.saved > sizeof(RedirectionHook::saved_bytes)) return nullptr;

  const size_t body = RelocatedSize(map, plan.copied);
  auto hook = std::make_unique<PreparedHook>();
  hook->request = &request;
  hook->record.reset(AllocateRecord(sizeof(RedirectionHook) + body + kJumpLength));
  RedirectionHook& record = *hook->record;
  record.saved_count = static_cast<uint32_t>(plan.saved);
  std::memcpy(record.saved_bytes, target, plan.saved);
  record.target = AddressOf(target);
  record.marker = RedirectionHook::kMarker;
  uint8_t* trampoline = TrampolineOf(&record);
  CopyCpuInstructionSequence(map, plan.copied, AddressOf(target), {trampoline, body},
                             AddressOf(trampoline));
  EncodeJump(trampoline + body, AddressOf(trampoline + body), AddressOf(target + plan.copied));
  FlushInstructionCache(GetCurrentProcess(), trampoline, body + kJumpLength);

  hook->patched = plan.patched;
  hook->extent = std::max(plan.copied, plan.saved);
  hook->patch_length = kPushRetLength;
  if (plan.copied == kJumpLength) {
    hook->patch_length = kJumpLength;
    EncodeJump(hook->patch, AddressOf(target), AddressOf(request.replacement));
  } else {
    const uint32_t address = AddressOf(request.replacement);
    hook->patch[0] = 0x68;
    std::memcpy(hook->patch + 1, &address, 4);
    hook->patch[5] = 0xC3;
  }
  return hook;
}

std::unique_ptr<PreparedHook> Prepare(HookRequest& request) {
  try {
    return PrepareOrThrow(request);
  } catch (const std::exception&) {
    return nullptr;
  }
}

// Whether the entries of `hook` and of one already in `batch` share a byte: the later
// must then be planned on the code the earlier one leaves.
bool Overlaps(const std::vector<std::unique_ptr<PreparedHook>>& batch, const PreparedHook& hook) {
  const auto* begin = static_cast<const uint8_t*>(hook.request->target);
  return std::any_of(batch.begin(), batch.end(), [&](const std::unique_ptr<PreparedHook>& other) {
    const auto* other_begin = static_cast<const uint8_t*>(other->request->target);
    return begin < other_begin + other->extent && other_begin < begin + hook.extent;
  });
}

// Publishes every slot, then writes every patch under one hold of the other threads.
// The slot is ready before the first call can arrive through the patch; until the patch
// is live, a caller that reads it runs the moved entry and then the rest of the function.
// Once published, a trampoline may be running on another thread: its record is kept even
// if the patch cannot be written, and the slot goes back to what it held.
void Commit(std::vector<std::unique_ptr<PreparedHook>>& batch) {
  std::vector<CodeWrite> writes;
  writes.reserve(batch.size());
  for (const auto& hook : batch) {
    writes.push_back({static_cast<uint8_t*>(hook->request->target), hook->patch, hook->patch_length,
                      0x90, hook->patched});
  }
  for (const auto& hook : batch) {
    hook->previous = hook->request->slot->exchange(TrampolineOf(hook->record.release()));
  }
  WriteCode(writes);
  for (size_t i = 0; i < batch.size(); ++i) {
    HookRequest& request = *batch[i]->request;
    request.installed = writes[i].written;
    if (!request.installed) request.slot->store(batch[i]->previous);
  }
  batch.clear();
}

void InstallHooksOrThrow(std::span<HookRequest> requests) {
  std::vector<std::unique_ptr<PreparedHook>> batch;
  batch.reserve(requests.size());
  for (HookRequest& request : requests) {
    std::unique_ptr<PreparedHook> hook = Prepare(request);
    if (hook != nullptr && Overlaps(batch, *hook)) {
      hook.reset();
      Commit(batch);
      hook = Prepare(request);
    }
    if (hook != nullptr) batch.push_back(std::move(hook));
  }
  Commit(batch);
}

// After a failed installation the slot is empty, except where an earlier hook of this
// function left it holding the function itself: a replacement of that hook may still be
// on its way to calling through it.
void EmptyUnlessItHoldsTheFunction(HookSlot& slot, void* target) {
  if (slot.load() != target) slot.store(nullptr);
}

}  // namespace

bool InstallHook(void* target, const void* replacement, HookSlot& slot) {
  HookRequest request{target, replacement, &slot};
  InstallHooks({&request, 1});
  return request.installed;
}

void InstallHooks(std::span<HookRequest> requests) {
  for (HookRequest& request : requests) request.installed = false;
  try {
    InstallHooksOrThrow(requests);
  } catch (const std::exception&) {
  }
  for (HookRequest& request : requests) {
    if (!request.installed) EmptyUnlessItHoldsTheFunction(*request.slot, request.target);
  }
}

void RemoveHook(HookSlot& slot) {
  void* trampoline = slot.load();
  if (trampoline == nullptr) return;
  auto* record = reinterpret_cast<RedirectionHook*>(trampoline) - 1;
  if (record->marker != RedirectionHook::kMarker) return;
  auto* target = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(record->target));
  // An entry that could not be put back stays hooked, slot and all: the function itself
  // would lead straight back into the replacement.
  CodeWrite restore{target, record->saved_bytes, record->saved_count, 0, record->saved_count};
  WriteCode({&restore, 1});
  if (!restore.written) return;
  slot.store(target);
  record->marker = 0;
  // The record stays allocated: a thread that read the slot just before may still be on
  // its way through the trampoline, and freed memory would soon hold another hook's code.
}

}  // namespace vx
