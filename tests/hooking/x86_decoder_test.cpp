/*
 * Checks DecodeCpuInstruction against a table of 32-bit x86 encodings: for each one it must report
 * the length, the branch kind, the branch target and the width of the branch displacement. Further
 * tests give it byte runs it must refuse: empty, cut off, undefined, VEX, EVEX and overlong. A
 * last test gives it every shorter run of a nine-byte instruction and expects each to be refused.
 * Each call takes a byte vector, fills a CpuInstruction and returns whether decoding succeeded.
 */
#include "hooking/x86_decoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vx {
namespace {

// Builds n operand-size prefixes followed by nop, n + 1 bytes in all. 14 prefixes make 15 bytes,
// the longest x86 instruction allowed, which must decode; 15 prefixes make 16 bytes, which must be
// refused.
std::vector<uint8_t> PrefixedNop(size_t prefixes) {
  std::vector<uint8_t> bytes(prefixes, 0x66);
  bytes.push_back(0x90);
  return bytes;
}

// Holds the expected decoding of one case. target counts from the instruction's first byte: it is
// the instruction's end plus its displacement, so "jz +5" gives 2 + 5 = 7. displacement_size is
// the width of a relative branch displacement only, so a memory displacement such as mov
// eax,[disp32] leaves it 0.
struct Encoding {
  const char* what;
  std::vector<uint8_t> bytes;
  uint8_t length;
  BranchKind branch = BranchKind::kNone;
  int32_t target = 0;
  uint8_t displacement_size = 0;
};

// Each case is decoded with trailing bytes after it, so the length must come from
// the encoding and not from the end of the buffer.
const std::vector<Encoding> kEncodings = {
    {"mov edi,edi", {0x8B, 0xFF}, 2},
    {"push ebp", {0x55}, 1},
    {"jmp [disp32]", {0xFF, 0x25, 0x00, 0x10, 0x40, 0x00}, 6},
    {"lea ecx,[esp+4]", {0x8D, 0x4C, 0x24, 0x04}, 4},
    {"and esp,-16", {0x83, 0xE4, 0xF0}, 3},
    {"push [ecx-4]", {0xFF, 0x71, 0xFC}, 3},
    {"push imm32", {0x68, 1, 2, 3, 4}, 5},
    {"push imm16", {0x66, 0x68, 0x34, 0x12}, 4},
    {"sub esp,imm32", {0x81, 0xEC, 0x00, 0x01, 0x00, 0x00}, 6},
    {"cmp word [ebp+8],imm16", {0x66, 0x81, 0x7D, 0x08, 0x34, 0x12}, 6},
    {"mov dword [ebp-4],imm32", {0xC7, 0x45, 0xFC, 0, 0, 0, 0}, 7},
    {"mov eax,[eax*4+disp32]", {0x8B, 0x04, 0x85, 0, 0, 0, 0}, 7},
    {"mov eax,[esp]", {0x8B, 0x04, 0x24}, 3},
    {"mov eax,[esp+disp32]", {0x8B, 0x84, 0x24, 0, 1, 0, 0}, 7},
    {"mov eax,[disp32]", {0x8B, 0x05, 0, 0, 0, 0}, 6},
    {"16-bit [bp+disp8]", {0x67, 0x8B, 0x46, 0x02}, 4},
    {"16-bit [disp16]", {0x67, 0x8B, 0x06, 0x34, 0x12}, 5},
    {"16-bit [bx+si+disp16]", {0x67, 0x8B, 0x80, 0x34, 0x12}, 5},
    {"mov eax,moffs32", {0xA1, 0, 0, 0, 0}, 5},
    {"mov eax,moffs16", {0x67, 0xA1, 0, 0}, 4},
    {"mov eax,fs:[0x18]", {0x64, 0xA1, 0x18, 0, 0, 0}, 6},
    {"test cl,imm8", {0xF6, 0xC1, 0x01}, 3},
    {"neg al", {0xF6, 0xD8}, 2},
    {"test eax,imm32", {0xF7, 0xC0, 1, 2, 3, 4}, 6},
    {"test ax,imm16", {0x66, 0xF7, 0xC0, 1, 2}, 5},
    {"not eax", {0xF7, 0xD0}, 2},
    {"ret imm16", {0xC2, 0x08, 0x00}, 3},
    {"enter", {0xC8, 0x10, 0x00, 0x00}, 4},
    {"call far ptr16:32", {0x9A, 1, 2, 3, 4, 5, 6}, 7},
    {"jmp far ptr16:16", {0x66, 0xEA, 1, 2, 3, 4}, 6},
    {"rep movsd", {0xF3, 0xA5}, 2},
    {"lock cmpxchg", {0xF0, 0x0F, 0xB1, 0x0A}, 4},
    {"movzx eax,byte [ebp+8]", {0x0F, 0xB6, 0x45, 0x08}, 4},
    {"nop dword [eax+eax+0]", {0x0F, 0x1F, 0x44, 0x00, 0x00}, 5},
    {"nop word [eax+eax+disp32]", {0x66, 0x0F, 0x1F, 0x84, 0x00, 0, 0, 0, 0}, 9},
    {"pshufb mm0,mm1", {0x0F, 0x38, 0x00, 0xC1}, 4},
    {"pshufb xmm0,[eax+disp8]", {0x66, 0x0F, 0x38, 0x00, 0x40, 0x10}, 6},
    {"palignr xmm0,xmm1,8", {0x66, 0x0F, 0x3A, 0x0F, 0xC1, 0x08}, 6},
    {"cpuid", {0x0F, 0xA2}, 2},
    {"bt eax,5", {0x0F, 0xBA, 0xE0, 0x05}, 4},
    {"pshufd", {0x66, 0x0F, 0x70, 0xC1, 0x1B}, 5},
    {"fld qword [ebp+8]", {0xDD, 0x45, 0x08}, 3},
    {"int 0x2E", {0xCD, 0x2E}, 2},
    {"lds (not VEX: memory operand)", {0xC5, 0x06}, 2},
    {"14 prefixes and nop", PrefixedNop(14), 15},
    {"jmp short $", {0xEB, 0xFE}, 2, BranchKind::kJump, 0, 1},
    {"jz +5", {0x74, 0x05}, 2, BranchKind::kConditional, 7, 1},
    {"branch-hinted jnz", {0x3E, 0x75, 0x10}, 3, BranchKind::kConditional, 0x13, 1},
    {"call next", {0xE8, 0, 0, 0, 0}, 5, BranchKind::kCall, 5, 4},
    {"jmp rel32 back to start", {0xE9, 0xFB, 0xFF, 0xFF, 0xFF}, 5, BranchKind::kJump, 0, 4},
    {"jz rel32", {0x0F, 0x84, 0x10, 0, 0, 0}, 6, BranchKind::kConditional, 0x16, 4},
    {"loop back", {0xE2, 0xFC}, 2, BranchKind::kLoop, -2, 1},
    {"jecxz", {0xE3, 0x00}, 2, BranchKind::kLoop, 2, 1},
    {"jmp rel16", {0x66, 0xE9, 0x10, 0x00}, 4, BranchKind::kJump, 0x14, 2},
    // The processor adds the displacement modulo 2^32.
    {"jmp wraps", {0xE9, 0xFF, 0xFF, 0xFF, 0x7F}, 5, BranchKind::kJump, -0x7FFFFFFC, 4},
    {"call wraps", {0xE8, 0x00, 0x00, 0x00, 0x80}, 5, BranchKind::kCall, -0x7FFFFFFB, 4},
    {"jz wraps", {0x0F, 0x84, 0xFB, 0xFF, 0xFF, 0x7F}, 6, BranchKind::kConditional, -0x7FFFFFFF, 4},
};

// Three int3 bytes follow each case, so a decoder that measured up to the end of the buffer would
// report three bytes too many.
TEST(CpuInstructionDecoder, DecodesLengthsAndBranchesOfATableOfEncodings) {
  for (const Encoding& encoding : kEncodings) {
    std::vector<uint8_t> code = encoding.bytes;
    code.insert(code.end(), {0xCC, 0xCC, 0xCC});
    CpuInstruction instruction;
    ASSERT_TRUE(DecodeCpuInstruction(code, instruction)) << encoding.what;
    EXPECT_EQ(instruction.length, encoding.length) << encoding.what;
    EXPECT_EQ(instruction.branch, encoding.branch) << encoding.what;
    // Targets wrap at 32 bits. For "jmp wraps", 5 + 0x7FFFFFFF is 0x80000004, which as an int32 is
    // -0x7FFFFFFC.
    EXPECT_EQ(instruction.target, encoding.target) << encoding.what;
    EXPECT_EQ(instruction.displacement_size, encoding.displacement_size) << encoding.what;
  }
}

// In 32-bit code, C5 starts a VEX prefix only when the next byte has mod bits 11, as F8 does here.
// In the table, C5 06 has a memory operand and must decode as lds.
TEST(CpuInstructionDecoder, RefusesTruncatedInvalidAndOverlongInstructions) {
  const std::vector<std::vector<uint8_t>> refused = {
      {},
      {0xE8, 0x00, 0x00},                    // displacement cut short
      {0x8B},                                // ModRM missing
      {0x8B, 0x84, 0x24, 0x00},              // disp32 cut short
      {0x0F},                                // escape only
      {0x0F, 0x38},                          // three-byte escape only
      {0xF3},                                // prefix only
      {0x0F, 0x04},                          // undefined
      {0x0F, 0x24, 0xC0},                    // undefined
      {0xC5, 0xF8, 0x77},                    // VEX vzeroupper
      {0x62, 0xF1, 0x7C, 0x48, 0x10, 0xC1},  // EVEX
      PrefixedNop(15),                       // more than 15 bytes
  };
  // The cases have no names, so a failure is reported by its index.
  for (size_t i = 0; i < refused.size(); ++i) {
    CpuInstruction instruction;
    EXPECT_FALSE(DecodeCpuInstruction(refused[i], instruction)) << "case " << i;
  }
}

// The instruction is 66 0F 1F 84 00 followed by a disp32. ModRM 84 calls for a SIB byte and four
// displacement bytes, so every shorter run lacks some required byte and must be refused.
TEST(CpuInstructionDecoder, NeverReadsPastTheGivenBytes) {
  // Every prefix of a long instruction is either refused or decoded within itself.
  const std::vector<uint8_t> bytes = {0x66, 0x0F, 0x1F, 0x84, 0x00, 0, 0, 0, 0};
  // Only sizes 0 to 8 are tried here; the full nine bytes decode in the table test.
  for (size_t size = 0; size < bytes.size(); ++size) {
    const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + size);
    CpuInstruction instruction;
    EXPECT_FALSE(DecodeCpuInstruction(cut, instruction)) << size;
  }
}

}  // namespace
}  // namespace vx
