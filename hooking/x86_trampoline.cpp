/*
 * Maps the head of a function into per-byte instruction lengths and a sorted branch list, then
 * picks how many bytes can move. It grows the run until no jump inside it goes backward or lands
 * between instructions, and no later branch lands inside it. Then it writes a copy in which short
 * branches become rel32 forms and every branch is re-aimed for the new address. RelocatedSize and
 * CopyCpuInstructionSequence both build the same layout, so the size one reports is the size the
 * other writes.
 */
#include "hooking/x86_trampoline.h"

#include <algorithm>
#include <stdexcept>

namespace vx {
namespace {

constexpr char kLengthError[] = "LengthOfCpuInstructionSequence: invalid map";
constexpr char kCopyError[] = "CopyCpuInstructionSequence: invalid map";

// Calls are left out: control comes back after the call, so its target need not be inside the run.
bool IsJump(const CpuInstruction& instruction) {
  return instruction.branch == BranchKind::kJump ||
         instruction.branch == BranchKind::kConditional || instruction.branch == BranchKind::kLoop;
}

// Size of one instruction in the copy.
size_t RelocatedLength(const CpuInstructionMap::Branch* branch, uint8_t length) {
  if (branch == nullptr || branch->instruction.displacement_size != 1) return length;
  // A short branch is a one-byte opcode plus rel8, so every byte before the last two is a prefix
  // copied ahead of the wider form.
  const size_t prefixes = length - 2u;
  switch (branch->instruction.branch) {
    case BranchKind::kJump:
      return prefixes + 5;  // E9 rel32
    case BranchKind::kConditional:
      return prefixes + 6;  // 0F 8x rel32
    default:
      return prefixes + 9;  // LOOP +2; JMP SHORT +5; JMP rel32
  }
}

// One pass of growth; returns the new end, or 0 when the run became unusable.
size_t GrowRun(const CpuInstructionMap& map, size_t end) {
  size_t grown = end;
  for (const CpuInstructionMap::Branch& branch : map.branches()) {
    const int64_t target = branch.target();
    // A forward jump from inside the run to a decoded start past the current end moves the end out
    // to that target. Targets beyond the decoded code stay outside the run.
    if (branch.offset < end) {
      // 16-bit displacements make the whole run unusable, matching the throw in
      // CopyCpuInstructionSequence.
      if (branch.instruction.displacement_size == 2) return 0;
      if (!IsJump(branch.instruction)) continue;
      if (target < 0) return 0;
      if (target > static_cast<int64_t>(grown) &&
          target < static_cast<int64_t>(map.decoded_size())) {
        // The target has to be an instruction start, or the new end would fall inside an
        // instruction.
        if (map.LengthAt(static_cast<size_t>(target)) == 0) throw std::logic_error(kLengthError);
        grown = static_cast<size_t>(target);
      }
    } else if (target > 0 && target < static_cast<int64_t>(end)) {
      // Landing there from outside would hit the patch: bring the branch along.
      grown = std::max(grown, branch.offset + branch.instruction.length);
    }
  }
  return grown;
}

// Offset in the copy of each instruction start of the run (SIZE_MAX between them);
// the element at `length` is the size of the whole copy.
std::vector<size_t> RelocatedLayout(const CpuInstructionMap& map, size_t length) {
  // Example: for EB 05 90 with length 3, moved_to is {0, SIZE_MAX, 5, 6}, since the short jump
  // widens to five bytes.
  std::vector<size_t> moved_to(length + 1, SIZE_MAX);
  size_t size = 0;
  for (size_t offset = 0; offset < length;) {
    const uint8_t instruction_length = map.LengthAt(offset);
    if (instruction_length == 0 || offset + instruction_length > length) {
      throw std::logic_error(kCopyError);
    }
    moved_to[offset] = size;
    size += RelocatedLength(map.BranchAt(offset), instruction_length);
    offset += instruction_length;
  }
  moved_to[length] = size;
  return moved_to;
}

void StoreLittleEndian32(uint8_t* out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

CpuInstructionMap::CpuInstructionMap(std::span<const uint8_t> code) : code_(code) {
  size_t offset = 0;
  CpuInstruction instruction;
  while (offset < code.size() && DecodeCpuInstruction(code.subspan(offset), instruction)) {
    // Bytes inside each instruction stay 0, so decoded_size is the end of the last decoded
    // instruction.
    lengths_.resize(offset + instruction.length, 0);
    lengths_[offset] = instruction.length;
    // Appended in increasing offset, which the binary search in BranchAt needs.
    if (instruction.branch != BranchKind::kNone) branches_.push_back({offset, instruction});
    offset += instruction.length;
  }
}

const CpuInstructionMap::Branch* CpuInstructionMap::BranchAt(size_t offset) const {
  auto it =
      std::lower_bound(branches_.begin(), branches_.end(), offset,
                       [](const Branch& branch, size_t value) { return branch.offset < value; });
  return it != branches_.end() && it->offset == offset ? &*it : nullptr;
}

size_t CoveringRunLength(const CpuInstructionMap& map, size_t minimum) {
  size_t end = 0;
  while (end < minimum) {
    const uint8_t length = map.LengthAt(end);
    // The run would reach past the decoded code; end is always on an instruction boundary here.
    if (length == 0) return 0;
    end += length;
  }
  return end;
}

size_t LengthOfCpuInstructionSequence(const CpuInstructionMap& map, size_t minimum) {
  size_t end = CoveringRunLength(map, minimum);
  while (end != 0) {
    const size_t grown = GrowRun(map, end);
    // Passes repeat until the end stops moving, because a larger run can take in new branches. The
    // end never shrinks and is bounded by decoded_size, so the loop ends.
    if (grown == end) return end;
    end = grown;
  }
  return 0;
}

size_t RelocatedSize(const CpuInstructionMap& map, size_t length) {
  return RelocatedLayout(map, length).back();
}

size_t CopyCpuInstructionSequence(const CpuInstructionMap& map, size_t length,
                                  uint32_t source_address, std::span<uint8_t> destination,
                                  uint32_t destination_address) {
  const std::vector<size_t> moved_to = RelocatedLayout(map, length);
  const size_t size = moved_to.back();
  if (size > destination.size()) throw std::logic_error(kCopyError);

  const std::span<const uint8_t> code = map.code();
  for (size_t offset = 0; offset < length; offset += map.LengthAt(offset)) {
    const uint8_t instruction_length = map.LengthAt(offset);
    uint8_t* out = destination.data() + moved_to[offset];
    const CpuInstructionMap::Branch* branch = map.BranchAt(offset);
    if (branch == nullptr) {
      std::copy_n(code.data() + offset, instruction_length, out);
      continue;
    }
    const CpuInstruction& instruction = branch->instruction;
    if (instruction.displacement_size == 2) throw std::logic_error(kCopyError);
    const int64_t target = branch->target();
    // By default a target outside the run keeps its original absolute address, computed modulo
    // 2^32.
    uint32_t target_address = source_address + static_cast<uint32_t>(target);
    // A target equal to length is the end of the copy, which is moved_to[length].
    if (target >= 0 && target <= static_cast<int64_t>(length)) {
      if (moved_to[static_cast<size_t>(target)] == SIZE_MAX) throw std::logic_error(kCopyError);
      target_address = destination_address + static_cast<uint32_t>(moved_to[target]);
    }
    uint8_t* end = out;
    if (instruction.displacement_size == 4) {
      // rel32 forms keep everything but their last four bytes.
      end = std::copy_n(code.data() + offset, instruction_length - 4u, out);
    } else {
      const size_t prefixes = instruction_length - 2u;
      const uint8_t opcode = code[offset + prefixes];
      end = std::copy_n(code.data() + offset, prefixes, out);
      if (instruction.branch == BranchKind::kJump) {
        *end++ = 0xE9;
      } else if (instruction.branch == BranchKind::kConditional) {
        *end++ = 0x0F;
        *end++ = static_cast<uint8_t>(0x80 | (opcode & 0x0F));
      } else {
        // LOOP/JECXZ have no 32-bit form: when taken, hop onto a 32-bit jump.
        const uint8_t hop[] = {opcode, 0x02, 0xEB, 0x05, 0xE9};
        // If the branch is taken, its rel8 of 2 skips EB 05 and lands on E9; if not, EB 05 skips
        // the five-byte E9 rel32.
        end = std::copy(std::begin(hop), std::end(hop), end);
      }
    }
    // rel32 is measured from the end of the instruction, four bytes past `end`.
    const uint32_t next_address =
        destination_address + static_cast<uint32_t>(end + 4 - destination.data());
    StoreLittleEndian32(end, target_address - next_address);
  }
  return size;
}

}  // namespace vx
