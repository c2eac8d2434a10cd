/*
 * Converts text between UTF-16, UTF-8 and Windows-1252 without any platform call. Windows-1252
 * bytes map to the same code points except 0x80-0x9F, which kHighControls maps in both directions.
 * UTF-8 goes through UTF-16, so Utf8ToAnsi ends in whichever Utf16ToAnsi the platform file
 * supplies. Any character a target cannot hold, and any malformed UTF-8 byte, becomes '?'.
 */
#include "Common/code_page.h"

#include <cstdint>

namespace common {
namespace {

// Windows-1252 bytes 0x80-0x9F; 0 marks the five bytes that stand for no character.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char ToWindows1252(char32_t c) {
  // Below 0x80 and from 0xA0 to 0xFF the byte equals the code point: 0x41 gives 'A', 0xE9 gives
  // byte 0xE9.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (int i = 0; i < 32; ++i) {
    // The table index is the byte offset from 0x80. Zero entries are skipped, so no character is
    // mapped to one of the five unused bytes.
    if (kHighControls[i] != 0 && kHighControls[i] == c) return static_cast<char>(0x80 + i);
  }
  return '?';
}

}  // namespace

std::string Utf16ToWindows1252(std::u16string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    // A high surrogate followed by a low one is one character outside the basic plane. A lone
    // surrogate is looked up on its own and finds no match.
    const bool pair = c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                      text[i + 1] < 0xE000;
    if (pair) ++i;  // characters beyond the basic plane are never in the code page
    result += pair ? '?' : ToWindows1252(c);
  }
  return result;
}

std::u16string Windows1252ToUtf16(std::string_view text) {
  std::u16string result;
  result.reserve(text.size());
  for (const char byte : text) {
    const uint8_t b = static_cast<uint8_t>(byte);
    // Bytes outside 0x80-0x9F are their own code point. A zero table entry means the byte has no
    // character.
    const char16_t high = b >= 0x80 && b < 0xA0 ? kHighControls[b - 0x80] : b;
    result += high != 0 ? high : u'?';
  }
  return result;
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string result;
  std::size_t i = 0;
  while (i < text.size()) {
    const uint8_t lead = static_cast<uint8_t>(text[i]);
    // This counts the continuation bytes from the lead byte's high bits. A lead of 0x80-0xBF is
    // itself a continuation byte and gets -1, which marks it invalid.
    const int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    char32_t c = extra == 3 ? lead & 0x07 : extra == 2 ? lead & 0x0F : lead & 0x1F;
    if (extra == 0) c = lead;
    // The check `i + extra < text.size()` keeps the last continuation byte inside the text, so a
    // truncated sequence is invalid rather than read past the end.
    bool valid = extra >= 0 && lead < 0xF8 && i + extra < text.size();
    for (int k = 1; valid && k <= extra; ++k) {
      const uint8_t next = static_cast<uint8_t>(text[i + k]);
      valid = (next & 0xC0) == 0x80;
      // Each continuation byte adds six bits. For "é" (C3 A9), c starts as 0x03 and becomes 0x03
      // << 6 | 0x29 = 0xE9.
      c = c << 6 | (next & 0x3F);
    }
    // An invalid sequence costs one '?' and advances a single byte, so the bytes after it are read
    // again as leads: "C3 41" gives "?A".
    if (!valid || c > 0x10FFFF) {
      result += u'?';
      ++i;
      continue;
    }
    i += extra + 1;
    if (c >= 0x10000) {
      c -= 0x10000;
      // For U+1F600 (F0 9F 98 80), c - 0x10000 = 0xF600 gives the surrogates 0xD83D and 0xDE00.
      result += static_cast<char16_t>(0xD800 + (c >> 10));
      result += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      result += static_cast<char16_t>(c);
    }
  }
  return result;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      // Combining reverses the split: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A lone surrogate
      // is not combined and is written in the three-byte form of its own value.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    if (c < 0x80) {
      result += static_cast<char>(c);
    } else if (c < 0x800) {
      // Two bytes carry 11 bits: 0xE9 becomes C3 A9.
      result += static_cast<char>(0xC0 | c >> 6);
      result += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      result += static_cast<char>(0xE0 | c >> 12);
      result += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      result += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      result += static_cast<char>(0xF0 | c >> 18);
      result += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      result += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      result += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return result;
}

std::string Utf8ToAnsi(std::string_view text) {
  // The text goes through UTF-16, so each platform's Utf16ToAnsi decides what is lost.
  return Utf16ToAnsi(Utf8ToUtf16(text));
}

}  // namespace common
