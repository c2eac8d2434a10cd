// Patching the entry of a function of this process so that every call lands in a
// replacement, which reaches the original behaviour through a trampoline: the
// function's first instructions, moved and re-aimed, followed by a jump back.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vx {

// Where the replacement finds the original behaviour: the trampoline while the hook
// is installed, the function itself after removal, null when installing failed. Once a
// replacement may have read it, it never becomes null again: a replacement entered just
// before a removal may read it after a new installation has begun.
using HookSlot = std::atomic<void*>;

// One patched function. The trampoline follows the header in the same block of
// executable memory; RemoveHook finds the header in front of the slot's address.
struct RedirectionHook {
  static constexpr uint32_t kMarker = 0x68636746;  // "Fgch"
  uint32_t saved_count;
  uint8_t saved_bytes[24];
  uint32_t target;
  uint32_t marker;
};
static_assert(sizeof(RedirectionHook) == 36);

// Patches `target` to jump to `replacement`; `slot` receives the trampoline before the
// patch goes live. False, with the function untouched, when the entry cannot be decoded,
// moved or written: the slot is then empty, unless an earlier removal left it holding
// the function itself, which it keeps.
bool InstallHook(void* target, const void* replacement, HookSlot& slot);

struct HookRequest {
  void* target;
  const void* replacement;
  HookSlot* slot;
  bool installed = false;  // the result InstallHook would give
};

// Installs each request as InstallHook would, in order, but holds the other threads still
// once for the whole batch rather than once a function. A request that fails leaves its
// function and slot as InstallHook leaves them; the others are installed all the same. A
// request whose entry overlaps one earlier in the batch waits until that one is written.
void InstallHooks(std::span<HookRequest> requests);

// Puts the saved bytes back and points the slot at the function itself. Nothing
// happens for an empty slot or one that holds no installed hook, and a hook whose entry
// cannot be written stays as it is. The record (with its trampoline) is kept, marker
// cleared, for threads that may still run it.
void RemoveHook(HookSlot& slot);

}  // namespace vx
