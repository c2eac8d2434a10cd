#include "hooking/x86_trampoline.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace vx {
namespace {

using Bytes = std::vector<uint8_t>;

uint32_t Le32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24);
}

struct RunCase {
  const char* what;
  Bytes code;
  size_t six_byte_run;   // LengthOfCpuInstructionSequence(map, 6)
  size_t five_byte_run;  // LengthOfCpuInstructionSequence(map, 5)
  size_t saved;          // CoveringRunLength(map, 6)
};

TEST(CpuInstructionRun, ChoosesWholeInstructionRunsAndGrowsThemOverBranches) {
  const std::vector<RunCase> cases = {
      {"hot-patchable entry with an import jump",
       {0x8B, 0xFF, 0x55, 0x8B, 0xEC, 0x5D, 0xFF, 0x25, 0x00, 0x10, 0x40, 0x00},
       6,
       5,
       6},
      {"stack-aligning entry",
       {0x8D, 0x4C, 0x24, 0x04, 0x83, 0xE4, 0xF0, 0xFF, 0x71, 0xFC},
       7,
       7,
       7},
      {"forward jump inside the run grows it to the target",
       {0x85, 0xC0, 0x74, 0x03, 0x33, 0xC0, 0xC3, 0xB8, 1, 0, 0, 0, 0xC3},
       7,
       7,
       6},
      {"later branch into the run brings itself along",
       {0x55, 0x8B, 0xEC, 0x83, 0xEC, 0x10, 0x90, 0x75, 0xFA, 0xC3},
       9,
       9,
       6},
      {"later call to the start does not grow the run",
       {0x55, 0x8B, 0xEC, 0x83, 0xEC, 0x10, 0xE8, 0xF5, 0xFF, 0xFF, 0xFF},
       6,
       6,
       6},
      {"jump before the start only in the six-byte run",
       {0xB8, 1, 0, 0, 0, 0xEB, 0xF0, 0xC3},
       0,
       5,
       7},
      {"jump before the start in every run", {0xEB, 0xF0, 0x90, 0x90, 0x90, 0x90, 0x90}, 0, 0, 6},
      {"16-bit relative branch cannot move", {0x66, 0xE9, 0, 0, 0x90, 0x90, 0x90}, 0, 0, 6},
      {"code ends before five bytes", {0x90, 0x90, 0x90, 0x90}, 0, 0, 0},
      {"code ends before six bytes", {0xB8, 1, 0, 0, 0}, 0, 5, 0},
  };
  for (const RunCase& c : cases) {
    const CpuInstructionMap map(c.code);
    EXPECT_EQ(LengthOfCpuInstructionSequence(map, 6), c.six_byte_run) << c.what;
    EXPECT_EQ(LengthOfCpuInstructionSequence(map, 5), c.five_byte_run) << c.what;
    EXPECT_EQ(CoveringRunLength(map, 6), c.saved) << c.what;
  }
}

TEST(CpuInstructionRun, JumpBetweenInstructionStartsIsAnInvalidMap) {
  // jz lands on byte 8, inside the mov at 7..11.
  const Bytes code = {0x74, 0x06, 0xB8, 0, 0, 0, 0, 0xB8, 0, 0, 0, 0, 0xC3};
  const CpuInstructionMap map(code);
  try {
    LengthOfCpuInstructionSequence(map, 6);
    FAIL() << "no exception";
  } catch (const std::logic_error& error) {
    EXPECT_EQ(std::string(error.what()), "LengthOfCpuInstructionSequence: invalid map");
  }
}

TEST(CpuInstructionCopy, CopyEndingInsideAnInstructionIsAnInvalidMap) {
  const Bytes code = {0xB8, 1, 0, 0, 0, 0xC3};
  const CpuInstructionMap map(code);
  Bytes out(32);
  for (size_t length : {size_t{3}, size_t{9}}) {
    try {
      CopyCpuInstructionSequence(map, length, 0x1000, out, 0x5000);
      FAIL() << "no exception for length " << length;
    } catch (const std::logic_error& error) {
      EXPECT_EQ(std::string(error.what()), "CopyCpuInstructionSequence: invalid map");
    }
  }
  Bytes too_small(4);
  EXPECT_THROW(CopyCpuInstructionSequence(map, 5, 0x1000, too_small, 0x5000), std::logic_error);
}

constexpr uint32_t kSource = 0x00401000;
constexpr uint32_t kCopy = 0x7FF00000;

TEST(CpuInstructionCopy, ReaimsCallsAndRel32BranchesLeavingTheCopy) {
  // call +0x10; jnz rel32 -0x20
  const Bytes code = {0xE8, 0x10, 0, 0, 0, 0x0F, 0x85, 0xE0, 0xFF, 0xFF, 0xFF, 0xC3};
  const CpuInstructionMap map(code);
  ASSERT_EQ(RelocatedSize(map, 11), 11u);
  Bytes out(11);
  ASSERT_EQ(CopyCpuInstructionSequence(map, 11, kSource, out, kCopy), 11u);
  EXPECT_EQ(out[0], 0xE8);
  EXPECT_EQ(kCopy + 5 + Le32(&out[1]), kSource + 0x15);
  EXPECT_EQ(out[5], 0x0F);
  EXPECT_EQ(out[6], 0x85);
  EXPECT_EQ(kCopy + 11 + Le32(&out[7]), kSource + 11 - 0x20);
}

TEST(CpuInstructionCopy, WidensShortBranchesThatLeaveTheCopy) {
  // push ebp; mov ebp,esp; jz +0x10; ds: jmp short -0x30; nop; loop +4
  const Bytes code = {0x55, 0x8B, 0xEC, 0x74, 0x10, 0x3E, 0xEB, 0xD0, 0x90, 0xE2, 0x04};
  const CpuInstructionMap map(code);
  const size_t size = RelocatedSize(map, code.size());
  ASSERT_EQ(size, 1u + 2 + 6 + (1 + 5) + 1 + 9);
  Bytes out(size);
  ASSERT_EQ(CopyCpuInstructionSequence(map, code.size(), kSource, out, kCopy), size);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 3), Bytes({0x55, 0x8B, 0xEC}));
  // jz rel32 to source + 5 + 0x10
  EXPECT_EQ(out[3], 0x0F);
  EXPECT_EQ(out[4], 0x84);
  EXPECT_EQ(kCopy + 9 + Le32(&out[5]), kSource + 0x15);
  // The prefix stays, the jump becomes E9 rel32 to source + 8 - 0x30.
  EXPECT_EQ(out[9], 0x3E);
  EXPECT_EQ(out[10], 0xE9);
  EXPECT_EQ(kCopy + 15 + Le32(&out[11]), kSource + 8 - 0x30);
  EXPECT_EQ(out[15], 0x90);
  // loop +2 (taken: onto the long jump); jmp short +5 (not taken: past it).
  EXPECT_EQ(Bytes(out.begin() + 16, out.begin() + 21), Bytes({0xE2, 0x02, 0xEB, 0x05, 0xE9}));
  EXPECT_EQ(kCopy + 25 + Le32(&out[21]), kSource + 11 + 4);
}

TEST(CpuInstructionCopy, BranchesInsideTheCopyStayInsideIt) {
  // jmp short +1 (to the second nop); nop; nop; jz -6 (back to the start)
  const Bytes code = {0xEB, 0x01, 0x90, 0x90, 0x74, 0xFA};
  const CpuInstructionMap map(code);
  Bytes out(RelocatedSize(map, code.size()));
  ASSERT_EQ(out.size(), 5u + 1 + 1 + 6);
  CopyCpuInstructionSequence(map, code.size(), kSource, out, kCopy);
  EXPECT_EQ(out[0], 0xE9);
  EXPECT_EQ(5 + Le32(&out[1]), 6u);  // the second nop moved to offset 6
  EXPECT_EQ(out[7], 0x0F);
  EXPECT_EQ(out[8], 0x84);
  EXPECT_EQ(13 + Le32(&out[9]), 0u);  // wraps round to the copy's first byte
}

}  // namespace
}  // namespace vx
