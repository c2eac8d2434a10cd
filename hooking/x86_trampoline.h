// Moving the first instructions of a function elsewhere: the map of decoded
// instructions, the choice of how many bytes to move, and the relocated copy.
// Portable: addresses are plain 32-bit numbers, so all of it runs in native tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "hooking/x86_decoder.h"

namespace vx {

// Instructions decoded one after another from the first byte of `code` until the
// end or the first undecodable bytes. Branch targets are offsets from that byte.
class CpuInstructionMap {
 public:
  struct Branch {
    size_t offset;
    CpuInstruction instruction;
    int64_t target() const { return static_cast<int64_t>(offset) + instruction.target; }
  };

  explicit CpuInstructionMap(std::span<const uint8_t> code);

  std::span<const uint8_t> code() const { return code_; }
  size_t decoded_size() const { return lengths_.size(); }
  // Length of the instruction starting at `offset`; 0 when none starts there.
  uint8_t LengthAt(size_t offset) const { return offset < lengths_.size() ? lengths_[offset] : 0; }
  // The relative branch starting at `offset`, if any.
  const Branch* BranchAt(size_t offset) const;
  std::span<const Branch> branches() const { return branches_; }

 private:
  std::span<const uint8_t> code_;
  std::vector<uint8_t> lengths_;
  std::vector<Branch> branches_;  // in increasing offset
};

// Length of the shortest run of whole instructions from the start covering at least
// `minimum` bytes, with no further growth; 0 when the decoded code is shorter.
size_t CoveringRunLength(const CpuInstructionMap& map, size_t minimum);

// Length of the shortest run of whole instructions covering at least `minimum`
// bytes that can be moved: grown over forward jumps taken inside it and over later
// branches that land inside it. 0 when no such run exists (a jump inside it leads
// before the start, it holds a 16-bit relative branch, or the code ends first).
// Throws std::logic_error "LengthOfCpuInstructionSequence: invalid map" when a
// jump inside the run lands between instruction starts.
size_t LengthOfCpuInstructionSequence(const CpuInstructionMap& map, size_t minimum);

// Bytes the first `length` bytes take once relocated: short branches become their
// 32-bit forms (LOOP and JECXZ a short hop over a 32-bit jump).
size_t RelocatedSize(const CpuInstructionMap& map, size_t length);

// Copies the first `length` bytes of the mapped code, found at `source_address`, to
// `destination`, to run at `destination_address`; relative branches and calls are
// re-aimed so they reach what they reached before. Returns the bytes written
// (RelocatedSize). Throws std::logic_error "CopyCpuInstructionSequence: invalid
// map" when the run does not follow the map or `destination` is too small.
size_t CopyCpuInstructionSequence(const CpuInstructionMap& map, size_t length,
                                  uint32_t source_address, std::span<uint8_t> destination,
                                  uint32_t destination_address);

}  // namespace vx
