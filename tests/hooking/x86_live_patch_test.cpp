// The bytes a live code write leaves, at every alignment within the 8-byte words.
#include "hooking/x86_live_patch.h"

#include <gtest/gtest.h>

#include <vector>

namespace vx {
namespace {

TEST(LiveCodeWrite, LeavesThePatchThenTheFillAndNothingElseChanged) {
  const struct {
    size_t count, total;
  } sizes[] = {{2, 2}, {5, 5}, {6, 6}, {6, 7}, {7, 7}, {6, 13}, {24, 24}};
  for (size_t offset = 0; offset < 16; ++offset) {
    for (const auto& size : sizes) {
      alignas(16) uint8_t memory[64];
      for (size_t i = 0; i < sizeof memory; ++i) memory[i] = uint8_t(0x10 + i);
      std::vector<uint8_t> patch(size.count);
      for (size_t i = 0; i < patch.size(); ++i) patch[i] = uint8_t(0xA0 + i);
      std::vector<uint8_t> expected(memory, memory + sizeof memory);
      for (size_t i = 0; i < size.total; ++i)
        expected[16 + offset + i] = i < size.count ? patch[i] : 0x90;

      ASSERT_TRUE(WriteLiveCode(memory + 16 + offset, patch.data(), size.count, 0x90, size.total));
      EXPECT_EQ(std::vector<uint8_t>(memory, memory + sizeof memory), expected)
          << "offset " << offset << ", " << size.count << " of " << size.total;
    }
  }
}

TEST(LiveCodeWrite, RefusesSizesItCannotMakeLiveSafely) {
  uint8_t memory[80] = {};
  const uint8_t patch[80] = {0xE9, 1, 2, 3, 4};
  EXPECT_FALSE(WriteLiveCode(memory, patch, 1, 0x90, 1));  // no room for the jump to itself
  EXPECT_FALSE(WriteLiveCode(memory, patch, 5, 0x90, 4));  // fill ending before the patch
  EXPECT_FALSE(WriteLiveCode(memory, patch, 65, 0x90, 65));
  EXPECT_EQ(std::vector<uint8_t>(memory, memory + 80), std::vector<uint8_t>(80, 0));
}

}  // namespace
}  // namespace vx
