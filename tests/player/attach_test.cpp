// vxa attach: the movie's name goes over the front of the "~" run of string 16 in a small
// executable built here, and the movie follows the executable's bytes.
#include "tools/vxa/attach.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tools/vxa/pe_string_resource.h"

namespace vx {
namespace {

constexpr size_t kSectionFileOffset = 0x200;
constexpr uint32_t kSectionRva = 0x1000;
constexpr size_t kImageSize = 0x400;

void Put(std::vector<uint8_t>& bytes, size_t at, uint32_t value, int width) {
  for (int i = 0; i < width; ++i) bytes[at + i] = uint8_t(value >> (8 * i));
}

// A resource directory at `at` with one id entry pointing at `target`.
void Directory(std::vector<uint8_t>& bytes, size_t at, uint32_t id, uint32_t target) {
  Put(bytes, at + 14, 1, 2);
  Put(bytes, at + 16, id, 4);
  Put(bytes, at + 20, target, 4);
}

// A 32-bit executable with one resource section holding the string block of `block` (the
// strings `block` * 16 .. + 15), string `index` of it being `text` and the others empty.
std::vector<uint8_t> Executable(const std::u16string& text, uint32_t block = 2, int index = 0) {
  std::vector<uint8_t> bytes(kImageSize, 0);
  bytes[0] = 'M';
  bytes[1] = 'Z';
  Put(bytes, 0x3C, 0x80, 4);
  Put(bytes, 0x80, 0x4550, 4);
  Put(bytes, 0x84, 0x14C, 2);  // i386
  Put(bytes, 0x86, 1, 2);      // one section
  Put(bytes, 0x94, 0xE0, 2);   // optional header size
  const size_t optional = 0x98;
  Put(bytes, optional, 0x10B, 2);
  Put(bytes, optional + 92, 16, 4);  // data directories
  Put(bytes, optional + 96 + 16, kSectionRva, 4);
  Put(bytes, optional + 96 + 20, 0x200, 4);
  const size_t section = optional + 0xE0;
  std::memcpy(&bytes[section], ".rsrc", 5);
  Put(bytes, section + 8, 0x200, 4);
  Put(bytes, section + 12, kSectionRva, 4);
  Put(bytes, section + 16, 0x200, 4);
  Put(bytes, section + 20, kSectionFileOffset, 4);

  const size_t r = kSectionFileOffset;
  Directory(bytes, r, 6, 0x80000000u | 0x18);
  Directory(bytes, r + 0x18, block, 0x80000000u | 0x30);
  Directory(bytes, r + 0x30, 0x409, 0x48);
  size_t at = r + 0x58;
  for (int i = 0; i < 16; ++i) {
    const std::u16string s = i == index ? text : u"";
    Put(bytes, at, uint32_t(s.size()), 2);
    for (size_t k = 0; k < s.size(); ++k) Put(bytes, at + 2 + 2 * k, s[k], 2);
    at += 2 + 2 * s.size();
  }
  Put(bytes, r + 0x48, kSectionRva + 0x58, 4);
  Put(bytes, r + 0x4C, uint32_t(at - (r + 0x58)), 4);
  return bytes;
}

std::string String16(const std::vector<uint8_t>& bytes) {
  StringResourceSlot slot;
  std::string error;
  if (!FindStringResource(bytes, 16, &slot, &error)) return "(none: " + error + ")";
  std::string text;
  for (size_t i = 0; i < slot.length; ++i) text += char(bytes[slot.offset + 2 * i]);
  return text;
}

TEST(AttachTest, WritesTheOffsetOverTheRunAndAppendsTheMovie) {
  const struct {
    const char* what;
    std::u16string resource;
    std::string expected;
  } cases[] = {
      {"only tildes", u"~~~~~~~~~~", ":1024~~~~~"},
      {"defaults before the run", u"/L2 ~~~~~~~~", "/L2 :1024~~~"},
      {"defaults touching the run", u"/L2~~~~~~~~", "/L2 :1024~~"},
      {"text after the run stays", u"~~~~~~~x~~", ":1024~~x~~"},
  };
  const std::vector<uint8_t> movie = {'V', 'X', 'A', 'i', 1, 2, 3};
  for (const auto& c : cases) {
    std::vector<uint8_t> player = Executable(c.resource);
    std::string error;
    ASSERT_TRUE(AttachMovie(&player, movie, &error)) << c.what << ": " << error;
    EXPECT_EQ(String16(player), c.expected) << c.what;
    ASSERT_EQ(player.size(), kImageSize + movie.size()) << c.what;
    EXPECT_EQ(std::vector<uint8_t>(player.begin() + kImageSize, player.end()), movie) << c.what;
  }
}

TEST(AttachTest, RefusesWithoutRoomAndLeavesThePlayerAlone) {
  std::vector<uint8_t> cut = Executable(u"~~~~~~~~~~");
  cut.resize(0x210);  // the resource section's directories are gone
  std::vector<uint8_t> short_block = Executable(u"~~~~~~~~~~");
  short_block.resize(0x25C);  // the string block runs past the end of the file
  const struct {
    const char* what;
    std::vector<uint8_t> player;
  } cases[] = {
      {"run too short", Executable(u"~~~~")},
      {"no run", Executable(u"/L2")},
      {"string 16 empty, 17 set", Executable(u"~~~~~~~~~~", 2, 1)},
      {"another block", Executable(u"~~~~~~~~~~", 1)},
      {"not an executable", std::vector<uint8_t>(100, 'x')},
      {"cut short", cut},
      {"string block cut short", short_block},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> player = c.player;
    std::string error;
    EXPECT_FALSE(AttachMovie(&player, {1, 2, 3}, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_EQ(player, c.player) << c.what;
  }
}

TEST(AttachTest, FindsTheStringInAnyBlockPosition) {
  const std::vector<uint8_t> bytes = Executable(u"abc", 3, 5);  // string 3 * 16 - 16 + 5 = 37
  StringResourceSlot slot;
  std::string error;
  ASSERT_TRUE(FindStringResource(bytes, 37, &slot, &error)) << error;
  EXPECT_EQ(slot.length, 3u);
  EXPECT_EQ(bytes[slot.offset], 'a');
  EXPECT_EQ(bytes[slot.offset + 4], 'c');
  EXPECT_FALSE(FindStringResource(bytes, 36, &slot, &error));
}

}  // namespace
}  // namespace vx
