// Hooks on functions of this test whose entries are laid out byte by byte.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "hooking/code_hook_win.h"

extern "C" {
int DoubleAligned(int value);
int DoubleAcrossWords(int value);
int DoubleAtWordEnd(int value);
int AddThousand(int value);
int SignedWithCall(int value);
int SignOnly(int value);
int SevenAfterJumpBack();
}

// SignedWithCall(x): x < 0 ? -x : x + 1000. Its first instructions hold a short
// conditional jump forward (so the moved run grows to its target) and a relative call.
// SignOnly(x): x < 0 ? -1 : 1. Its short conditional jump leads past the end of the
// decodable code, so the trampoline must reach it from afar.
// SevenAfterJumpBack(): returns 7 through a jump to the byte in front of it, which
// only the five-byte patch leaves alone.
// DoubleAligned(x), DoubleAcrossWords(x) and DoubleAtWordEnd(x): 2x, behind one seven-byte
// instruction that the whole patch lies in. The first starts an aligned 8-byte word, so the
// patch goes live in one store; the second starts 3 bytes into one, so its patch crosses
// into the next; the third starts at the last byte of one, so even its first two bytes do.
// They lie at the end of the program's code (the linker orders .text$ parts by name), so
// that each installation decodes little and the hook can come and go many times.
asm(R"(
  .section .text$zzz_hooked_while_running,"x"
  .p2align 3
  .globl _DoubleAligned
_DoubleAligned:
  .byte 0x8B, 0x84, 0x24, 0x04, 0x00, 0x00, 0x00   # mov eax, [esp+4] (32-bit displacement)
  .byte 0x01, 0xC0                                 # add eax, eax
  ret

  .p2align 3
  .byte 0xCC, 0xCC, 0xCC
  .globl _DoubleAcrossWords
_DoubleAcrossWords:
  .byte 0x8B, 0x84, 0x24, 0x04, 0x00, 0x00, 0x00
  .byte 0x01, 0xC0
  ret

  .p2align 3
  .byte 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC
  .globl _DoubleAtWordEnd
_DoubleAtWordEnd:
  .byte 0x8B, 0x84, 0x24, 0x04, 0x00, 0x00, 0x00
  .byte 0x01, 0xC0
  ret

  .text
  .globl _AddThousand
_AddThousand:
  addl $1000, %eax
  ret

  .globl _SignedWithCall
_SignedWithCall:
  .byte 0x83, 0x7C, 0x24, 0x04, 0x00   # cmp dword [esp+4], 0
  .byte 0x7C, 0x0A                     # jl negative (offset 17)
  .byte 0x8B, 0x44, 0x24, 0x04         # mov eax, [esp+4]
  call _AddThousand                    # E8 rel32
  ret
  .byte 0x8B, 0x44, 0x24, 0x04         # negative: mov eax, [esp+4]
  .byte 0xF7, 0xD8                     # neg eax
  ret

  .globl _SignOnly
_SignOnly:
  .byte 0x83, 0x7C, 0x24, 0x04, 0x00   # cmp dword [esp+4], 0
  .byte 0x7C, 0x0A                     # jl negative (offset 17)
  .byte 0xEB, 0x02                     # jmp positive (offset 11)
  .byte 0x0F, 0x04                     # undefined: the decoded code ends here
  .byte 0xB8, 0x01, 0x00, 0x00, 0x00   # positive: mov eax, 1
  ret
  .byte 0x83, 0xC8, 0xFF               # negative: or eax, -1
  ret

  .byte 0xC3                           # ret, in front of the function
  .globl _SevenAfterJumpBack
_SevenAfterJumpBack:
  .byte 0xB8, 0x07, 0x00, 0x00, 0x00   # mov eax, 7
  .byte 0xEB, 0xF8                     # jmp to the ret in front
  .byte 0xCC, 0xCC, 0xCC, 0xCC
)");

namespace vx {
namespace {

HookSlot signed_with_call_slot;
HookSlot sign_only_slot;
HookSlot seven_slot;

using IntFunction = int (*)(int);

int ReplaceSignedWithCall(int value) {
  return reinterpret_cast<IntFunction>(signed_with_call_slot.load())(value) + 1000000;
}
int ReplaceSignOnly(int value) {
  return reinterpret_cast<IntFunction>(sign_only_slot.load())(value) * 10;
}
int ReplaceSeven() {
  return reinterpret_cast<int (*)()>(seven_slot.load())() + 100;
}

template <typename Function>
void* CodeOf(Function* function) {
  return reinterpret_cast<void*>(function);
}

template <typename Function>
std::vector<uint8_t> EntryBytes(Function* function, size_t count) {
  const auto* bytes = static_cast<const uint8_t*>(CodeOf(function));
  return {bytes, bytes + count};
}

TEST(CodeHook, TrampolineReachesTheCallAndTheJumpTargetsOfTheMovedCode) {
  const std::vector<uint8_t> original = EntryBytes(&SignedWithCall, 24);
  ASSERT_TRUE(
      InstallHook(CodeOf(&SignedWithCall), CodeOf(&ReplaceSignedWithCall), signed_with_call_slot));
  // push replacement; ret; then nops up to the six-byte run (cmp + jl = 7 bytes).
  const std::vector<uint8_t> patched = EntryBytes(&SignedWithCall, 24);
  EXPECT_EQ(patched[0], 0x68);
  uint32_t pushed;
  std::memcpy(&pushed, &patched[1], 4);
  EXPECT_EQ(pushed, reinterpret_cast<uintptr_t>(CodeOf(&ReplaceSignedWithCall)));
  EXPECT_EQ(patched[5], 0xC3);
  EXPECT_EQ(patched[6], 0x90);
  EXPECT_TRUE(std::equal(patched.begin() + 7, patched.end(), original.begin() + 7));

  EXPECT_EQ(SignedWithCall(5), 1000000 + 1005);
  EXPECT_EQ(SignedWithCall(-5), 1000000 + 5);
  const auto trampoline = reinterpret_cast<IntFunction>(signed_with_call_slot.load());
  EXPECT_EQ(trampoline(42), 1042);

  // The record in front of the trampoline describes the hook.
  const auto* record = static_cast<const RedirectionHook*>(signed_with_call_slot.load()) - 1;
  EXPECT_EQ(record->marker, RedirectionHook::kMarker);
  EXPECT_EQ(record->target, reinterpret_cast<uintptr_t>(CodeOf(&SignedWithCall)));
  EXPECT_EQ(record->saved_count, 7u);

  RemoveHook(signed_with_call_slot);
  EXPECT_EQ(EntryBytes(&SignedWithCall, 24), original);
  EXPECT_EQ(signed_with_call_slot.load(), CodeOf(&SignedWithCall));
  EXPECT_EQ(SignedWithCall(5), 1005);
}

TEST(CodeHook, ShortBranchOutOfTheTrampolineIsWidened) {
  ASSERT_TRUE(InstallHook(CodeOf(&SignOnly), CodeOf(&ReplaceSignOnly), sign_only_slot));
  EXPECT_EQ(SignOnly(3), 10);
  EXPECT_EQ(SignOnly(-3), -10);
  RemoveHook(sign_only_slot);
  EXPECT_EQ(SignOnly(-3), -1);
}

TEST(CodeHook, FiveByteJumpWhenNoSixByteRunCanMoveAndNothingBeyondIsTouched) {
  const std::vector<uint8_t> original = EntryBytes(&SevenAfterJumpBack, 7);
  ASSERT_TRUE(InstallHook(CodeOf(&SevenAfterJumpBack), CodeOf(&ReplaceSeven), seven_slot));
  const std::vector<uint8_t> patched = EntryBytes(&SevenAfterJumpBack, 7);
  EXPECT_EQ(patched[0], 0xE9);
  EXPECT_EQ(patched[5], original[5]);
  EXPECT_EQ(patched[6], original[6]);
  EXPECT_EQ(SevenAfterJumpBack(), 107);
  RemoveHook(seven_slot);
  EXPECT_EQ(EntryBytes(&SevenAfterJumpBack, 7), original);
  EXPECT_EQ(SevenAfterJumpBack(), 7);
}

TEST(CodeHook, RemovingAnEmptyOrRemovedSlotDoesNothing) {
  HookSlot slot{nullptr};
  RemoveHook(slot);
  EXPECT_EQ(slot.load(), nullptr);
  ASSERT_TRUE(InstallHook(CodeOf(&SignOnly), CodeOf(&ReplaceSignOnly), sign_only_slot));
  RemoveHook(sign_only_slot);
  const std::vector<uint8_t> restored = EntryBytes(&SignOnly, 8);
  RemoveHook(sign_only_slot);  // now points at the function itself: no marker there
  EXPECT_EQ(EntryBytes(&SignOnly, 8), restored);
}

HookSlot double_aligned_slot;
HookSlot double_across_words_slot;
HookSlot double_at_word_end_slot;

template <HookSlot& slot>
int ReplaceDouble(int value) {
  return reinterpret_cast<IntFunction>(slot.load())(value) + 1;
}

// A second thread keeps calling the function while the hook is installed and removed over
// and over: every call must give the plain result (2x) or the hooked one (2x + 1).
TEST(CodeHook, CallsFromAnotherThreadWhileTheHookComesAndGoes) {
  constexpr int kRounds = 50;
  const struct {
    const char* what;
    IntFunction function;
    const void* replacement;
    HookSlot& slot;
  } cases[] = {
      {"aligned", &DoubleAligned, CodeOf(&ReplaceDouble<double_aligned_slot>), double_aligned_slot},
      {"across words", &DoubleAcrossWords, CodeOf(&ReplaceDouble<double_across_words_slot>),
       double_across_words_slot},
      {"at a word's end", &DoubleAtWordEnd, CodeOf(&ReplaceDouble<double_at_word_end_slot>),
       double_at_word_end_slot},
  };
  for (const auto& c : cases) {
    const std::vector<uint8_t> original = EntryBytes(c.function, 10);
    std::atomic<bool> stop{false};
    std::atomic<int64_t> plain{0}, hooked{0}, wrong{0};
    std::thread caller([&] {
      for (uint32_t i = 0; !stop.load(std::memory_order_relaxed); ++i) {
        // Now and then the processor is left to others: on a small machine the system
        // threads that suspend and inspect this one would otherwise wait for it.
        if ((i & 1023) == 0) std::this_thread::yield();
        const int value = static_cast<int>(i & 0xFFFF);
        const int result = c.function(value);
        if (result == 2 * value) {
          ++plain;
        } else if (result == 2 * value + 1) {
          ++hooked;
        } else {
          ++wrong;
        }
      }
    });
    while (plain.load() + hooked.load() == 0) std::this_thread::yield();  // it runs
    int installed = 0;
    for (int round = 0; round < kRounds; ++round) {
      installed += InstallHook(CodeOf(c.function), c.replacement, c.slot);
      RemoveHook(c.slot);
    }
    stop = true;
    caller.join();
    EXPECT_EQ(installed, kRounds) << c.what;
    EXPECT_EQ(wrong.load(), 0) << c.what;
    EXPECT_EQ(EntryBytes(c.function, 10), original) << c.what;
    std::printf("%s: %lld plain and %lld hooked calls during %d rounds\n", c.what,
                static_cast<long long>(plain.load()), static_cast<long long>(hooked.load()),
                kRounds);
  }
}

HookSlot copied_double_slot;
constexpr size_t kDoubleLength = 10;  // DoubleAligned's instructions, ret included

// A copy of DoubleAligned on a page of its own, whose memory a test may change.
void* DoubleOnItsOwnPage() {
  void* page = VirtualAlloc(nullptr, 4096, MEM_COMMIT, PAGE_EXECUTE_READWRITE);
  if (page != nullptr) std::memcpy(page, CodeOf(&DoubleAligned), kDoubleLength);
  return page;
}

// A replacement entered just before a removal reads its slot only later, perhaps after a
// new installation has failed: the slot must still lead to the function, not to null.
TEST(CodeHook, FailedReinstallationLeavesTheSlotOnTheFunction) {
  const std::vector<uint8_t> double_code = EntryBytes(&DoubleAligned, kDoubleLength);
  void* page = DoubleOnItsOwnPage();
  ASSERT_NE(page, nullptr);
  const auto function = reinterpret_cast<IntFunction>(page);
  const void* replacement = CodeOf(&ReplaceDouble<copied_double_slot>);

  ASSERT_TRUE(InstallHook(page, replacement, copied_double_slot));
  EXPECT_EQ(function(20), 41);
  RemoveHook(copied_double_slot);
  EXPECT_EQ(copied_double_slot.load(), page);
  DWORD previous;
  ASSERT_TRUE(VirtualProtect(page, 4096, PAGE_READWRITE, &previous));  // no longer code
  EXPECT_FALSE(InstallHook(page, replacement, copied_double_slot));
  EXPECT_EQ(copied_double_slot.load(), page);
  ASSERT_TRUE(VirtualProtect(page, 4096, PAGE_EXECUTE_READWRITE, &previous));
  EXPECT_EQ(EntryBytes(static_cast<uint8_t*>(page), kDoubleLength), double_code);
  EXPECT_EQ(reinterpret_cast<IntFunction>(copied_double_slot.load())(20), 40);
  VirtualFree(page, 0, MEM_RELEASE);
}

// Pointing the slot at an entry that is still patched would send the replacement back
// into itself: a removal that cannot write leaves the hook as it was.
TEST(CodeHook, RemovalThatCannotWriteLeavesTheHookInPlace) {
  void* page = DoubleOnItsOwnPage();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(InstallHook(page, CodeOf(&ReplaceDouble<copied_double_slot>), copied_double_slot));
  void* const trampoline = copied_double_slot.load();
  ASSERT_TRUE(VirtualFree(page, 4096, MEM_DECOMMIT));  // the entry can no longer be written
  RemoveHook(copied_double_slot);
  EXPECT_EQ(copied_double_slot.load(), trampoline);
  EXPECT_EQ((static_cast<const RedirectionHook*>(trampoline) - 1)->marker,
            RedirectionHook::kMarker);
  VirtualFree(page, 0, MEM_RELEASE);
}

HookSlot batch_first_slot;
HookSlot batch_second_slot;

DWORD ProtectionOf(const void* address) {
  MEMORY_BASIC_INFORMATION region{};
  VirtualQuery(address, &region, sizeof(region));
  return region.Protect;
}

// A batch is held still once for all its functions: each good entry is patched, and one
// that is refused in the middle stays as it was, slot and all, as a lone installation
// would leave it. Two entries on one read-only page leave it read-only again.
TEST(CodeHook, BatchPatchesEveryGoodEntryAndLeavesARefusedOneUntouched) {
  uint8_t* const page = static_cast<uint8_t*>(DoubleOnItsOwnPage());
  void* reserved = VirtualAlloc(nullptr, 4096, MEM_RESERVE, PAGE_NOACCESS);
  ASSERT_TRUE(page != nullptr && reserved != nullptr);
  uint8_t* const second = page + 64;
  std::memcpy(second, page, kDoubleLength);
  DWORD previous;
  ASSERT_TRUE(VirtualProtect(page, 4096, PAGE_EXECUTE_READ, &previous));
  const std::vector<uint8_t> double_code = EntryBytes(&DoubleAligned, kDoubleLength);
  HookSlot refused_slot{reinterpret_cast<void*>(1)};
  HookRequest requests[] = {
      {page, CodeOf(&ReplaceDouble<batch_first_slot>), &batch_first_slot},
      {reserved, CodeOf(&ReplaceSeven), &refused_slot},
      {second, CodeOf(&ReplaceDouble<batch_second_slot>), &batch_second_slot},
  };
  InstallHooks(requests);
  EXPECT_TRUE(requests[0].installed);
  EXPECT_FALSE(requests[1].installed);
  EXPECT_TRUE(requests[2].installed);
  EXPECT_EQ(refused_slot.load(), nullptr);
  EXPECT_EQ(ProtectionOf(page), static_cast<DWORD>(PAGE_EXECUTE_READ));
  EXPECT_EQ(reinterpret_cast<IntFunction>(page)(20), 41);
  EXPECT_EQ(reinterpret_cast<IntFunction>(second)(20), 41);
  RemoveHook(batch_second_slot);
  RemoveHook(batch_first_slot);
  EXPECT_EQ(EntryBytes(page, kDoubleLength), double_code);
  EXPECT_EQ(EntryBytes(second, kDoubleLength), double_code);
  VirtualFree(reserved, 0, MEM_RELEASE);
  VirtualFree(page, 0, MEM_RELEASE);
}

// Two requests for one function in a batch chain as two installations in a row do: the
// second moves the first's patch into its trampoline, and removal last first restores it.
TEST(CodeHook, BatchHookingOneFunctionTwiceChainsTheReplacements) {
  void* page = DoubleOnItsOwnPage();
  ASSERT_NE(page, nullptr);
  const std::vector<uint8_t> double_code = EntryBytes(&DoubleAligned, kDoubleLength);
  HookRequest requests[] = {
      {page, CodeOf(&ReplaceDouble<batch_first_slot>), &batch_first_slot},
      {page, CodeOf(&ReplaceDouble<batch_second_slot>), &batch_second_slot},
  };
  InstallHooks(requests);
  ASSERT_TRUE(requests[0].installed && requests[1].installed);
  EXPECT_EQ(reinterpret_cast<IntFunction>(page)(20), 42);
  RemoveHook(batch_second_slot);
  EXPECT_EQ(reinterpret_cast<IntFunction>(page)(20), 41);
  RemoveHook(batch_first_slot);
  EXPECT_EQ(EntryBytes(static_cast<uint8_t*>(page), kDoubleLength), double_code);
  VirtualFree(page, 0, MEM_RELEASE);
}

TEST(CodeHook, UnreadableTargetIsRefusedAndLeavesTheSlotEmpty) {
  void* reserved = VirtualAlloc(nullptr, 4096, MEM_RESERVE, PAGE_NOACCESS);
  ASSERT_NE(reserved, nullptr);
  HookSlot slot{reinterpret_cast<void*>(1)};
  EXPECT_FALSE(InstallHook(reserved, CodeOf(&ReplaceSeven), slot));
  EXPECT_EQ(slot.load(), nullptr);
  VirtualFree(reserved, 0, MEM_RELEASE);
}

}  // namespace
}  // namespace vx
