/*
 * Reads and writes tagged values, where a one-byte tag selects the layout: little-endian integers
 * of 8, 16, 32 or 64 bits, texts with an 8- or 32-bit length prefix, or a double as 8 raw bytes.
 * Each reader raises EReadError on a tag its type does not accept. Writers choose the smallest tag
 * that holds the value, so readers must accept every narrower width.
 */
#include "archive/typed_value.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "Common/code_page.h"
#include "archive/errors.h"
#include "archive/little_endian.h"

namespace infs {
namespace {

uint8_t ReadTag(TStream& stream) {
  return ReadLe<uint8_t>(stream);
}

// Reads `size` bytes in pieces, so that a length field that lies costs only the bytes that
// really follow it, never an allocation of the claimed size.
std::string ReadBytes(TStream& stream, uint64_t size) {
  // A claimed 200,000 bytes is read as 65536, 65536, 65536 and 3392; a short stream makes
  // ReadBuffer raise after at most one more piece has been allocated.
  constexpr std::size_t kPiece = 65536;
  std::string bytes;
  while (size != 0) {
    const std::size_t piece = static_cast<std::size_t>(std::min<uint64_t>(size, kPiece));
    const std::size_t old = bytes.size();
    bytes.resize(old + piece);
    stream.ReadBuffer(bytes.data() + old, piece);
    size -= piece;
  }
  return bytes;
}

int64_t ReadSmallInteger(TStream& stream, uint8_t tag) {
  switch (tag) {
    case kTagInt8:
      return ReadLe<int8_t>(stream);
    case kTagInt16:
      return ReadLe<int16_t>(stream);
    case kTagInt32:
      return ReadLe<int32_t>(stream);
    default:
      throw EReadError(kInvalidPropertyText);
  }
}

}  // namespace

int32_t ReadIntegerValue(TStream& stream) {
  // The 64-bit tag is rejected here because ReadSmallInteger knows only the three narrower widths,
  // so the narrowing cast never loses bits.
  return static_cast<int32_t>(ReadSmallInteger(stream, ReadTag(stream)));
}

int64_t ReadInt64Value(TStream& stream) {
  const uint8_t tag = ReadTag(stream);
  if (tag == kTagInt64) return ReadLe<int64_t>(stream);
  // Narrower tags are sign-extended into the 64-bit result.
  return ReadSmallInteger(stream, tag);
}

std::string ReadTextValue(TStream& stream) {
  switch (ReadTag(stream)) {
    case kTagText8:
      // A one-byte length limits this form to 255 bytes.
      return ReadBytes(stream, ReadLe<uint8_t>(stream));
    case kTagLongText8:
      return ReadBytes(stream, ReadLe<uint32_t>(stream));
    case kTagUtf8Text:
      return common::Utf8ToAnsi(ReadBytes(stream, ReadLe<uint32_t>(stream)));
    case kTagUtf16Text: {
      // The count is in UTF-16 units of two bytes each; multiplying in 64 bits keeps a count near
      // 2^32 from wrapping.
      const std::string bytes = ReadBytes(stream, uint64_t{ReadLe<uint32_t>(stream)} * 2);
      std::u16string wide(bytes.size() / 2, u'\0');
      for (std::size_t i = 0; i < wide.size(); ++i) {
        // Each unit is built low byte first.
        wide[i] = static_cast<char16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                        static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
      }
      return common::Utf16ToAnsi(wide);
    }
    default:
      throw EReadError(kInvalidPropertyText);
  }
}

double ReadDoubleValue(TStream& stream) {
  // Only the double tag is accepted; an integer-tagged value raises instead of being converted.
  if (ReadTag(stream) != kTagDouble) throw EReadError(kInvalidPropertyText);
  const uint64_t bits = ReadLe<uint64_t>(stream);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void WriteIntegerValue(TStream& stream, int64_t value) {
  auto fits = [value](auto sample) {
    using T = decltype(sample);
    return value >= std::numeric_limits<T>::min() && value <= std::numeric_limits<T>::max();
  };
  // For example 300 is outside -128..127, so it is written as the Int16 tag and two bytes, while
  // -1 takes the Int8 tag and one byte.
  if (fits(int8_t{})) {
    WriteLe<uint8_t>(stream, kTagInt8), WriteLe<int8_t>(stream, static_cast<int8_t>(value));
  } else if (fits(int16_t{})) {
    WriteLe<uint8_t>(stream, kTagInt16), WriteLe<int16_t>(stream, static_cast<int16_t>(value));
  } else if (fits(int32_t{})) {
    WriteLe<uint8_t>(stream, kTagInt32), WriteLe<int32_t>(stream, static_cast<int32_t>(value));
  } else {
    WriteLe<uint8_t>(stream, kTagInt64), WriteLe<int64_t>(stream, value);
  }
}

void WriteTextValue(TStream& stream, std::string_view text) {
  // Only the two byte-text tags are ever written, and the bytes go out unconverted.
  if (text.size() < 256) {
    WriteLe<uint8_t>(stream, kTagText8);
    WriteLe<uint8_t>(stream, static_cast<uint8_t>(text.size()));
  } else {
    WriteLe<uint8_t>(stream, kTagLongText8);
    WriteLe<uint32_t>(stream, static_cast<uint32_t>(text.size()));
  }
  stream.WriteBuffer(text.data(), text.size());
}

void WriteDoubleValue(TStream& stream, double value) {
  uint64_t bits;
  // Copying the bits gives the IEEE representation without aliasing the double.
  std::memcpy(&bits, &value, sizeof bits);
  WriteLe<uint8_t>(stream, kTagDouble);
  WriteLe<uint64_t>(stream, bits);
}

}  // namespace infs
