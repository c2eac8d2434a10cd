// Length decoder for 32-bit x86 code: enough of the instruction set to find where
// each instruction starts and ends and where its relative branch leads. The hook
// engine uses it to move the first instructions of a function into a trampoline.
//
// Covered: legacy prefixes, the one-byte map and the 0F, 0F 38 and 0F 3A maps,
// ModRM/SIB with 32- and 16-bit addressing, displacements and immediates. VEX, EVEX
// and XOP encodings are reported as undecodable, which only ends the decoded code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vx {

enum class BranchKind : uint8_t {
  kNone,
  kJump,         // EB rel8, E9 rel32
  kConditional,  // 70-7F rel8, 0F 80-8F rel32
  kLoop,         // E0-E3 rel8: LOOPNE, LOOPE, LOOP, JECXZ (no 32-bit form)
  kCall,         // E8 rel32
};

struct CpuInstruction {
  uint8_t length = 0;
  BranchKind branch = BranchKind::kNone;
  // Size of the relative displacement that ends a branch: 1, 2 (operand-size
  // prefix) or 4. Zero when the instruction is no relative branch.
  uint8_t displacement_size = 0;
  // Branch destination relative to the instruction's first byte.
  int32_t target = 0;
};

// Decodes the instruction at the start of `code`. False when the bytes are no valid
// 32-bit instruction or the instruction runs past the end of `code`.
bool DecodeCpuInstruction(std::span<const uint8_t> code, CpuInstruction& out);

}  // namespace vx
