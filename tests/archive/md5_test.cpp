/*
 * Checks Md5 against the RFC 1321 test suite, and checks that feeding the same bytes through
 * Update in pieces of any size gives the same digest as one Update. Each case uses a fresh Md5:
 * Update one or more times, then Finish once.
 */
#include "archive/md5.h"

#include <gtest/gtest.h>

#include <string>

namespace infs {
namespace {

// The test suite of RFC 1321, appendix A.5.
TEST(Md5, MatchesTheReferenceSuite) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  // Each pair gets its own Md5 because Finish ends a digest. On failure the input text is printed
  // beside the mismatch.
  for (const auto& [text, hex] : cases) {
    Md5 md5;
    md5.Update(text.data(), text.size());
    EXPECT_EQ(ToHex(md5.Finish()), hex) << text;
  }
}

TEST(Md5, GivesTheSameDigestHoweverTheInputIsSplit) {
  std::string text;
  // 1000 bytes from i * 31 + 7, narrowed to char, give a long input of varied non-text bytes.
  for (int i = 0; i < 1000; ++i) text += static_cast<char>(i * 31 + 7);
  Md5 whole;
  whole.Update(text.data(), text.size());
  const Md5Digest expected = whole.Finish();
  // The sizes sit around 56 and 64. MD5 works in 64-byte blocks, and its padding puts the length
  // in the last 8 bytes of a block. Splits there test how bytes are buffered across Update calls.
  for (std::size_t piece : {1u, 55u, 56u, 63u, 64u, 65u, 200u}) {
    Md5 split;
    for (std::size_t at = 0; at < text.size(); at += piece) {
      split.Update(text.data() + at, std::min(piece, text.size() - at));
    }
    EXPECT_EQ(split.Finish(), expected) << piece;
  }
}

}  // namespace
}  // namespace infs
