// Hooks on functions of this test whose entries are laid out byte by byte.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "archive/code_hook_win.h"

extern "C" {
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
asm(R"(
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
