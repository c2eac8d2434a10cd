// Tag-prefixed values of the archive header, information block, directory and extra
// information: reading them from a stream and writing them in the smallest form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "archive/stream.h"

namespace infs {

enum ValueTag : uint8_t {
  kTagInt8 = 2,
  kTagInt16 = 3,
  kTagInt32 = 4,
  kTagText8 = 6,
  kTagLongText8 = 12,
  kTagDouble = 17,
  kTagUtf16Text = 18,
  kTagInt64 = 19,
  kTagUtf8Text = 20,
};

// Each read raises EReadError "Invalid property value" for a tag of the wrong kind and
// "Stream read error" when the stream ends inside a value.
int32_t ReadIntegerValue(TStream& stream);
int64_t ReadInt64Value(TStream& stream);
std::string ReadTextValue(TStream& stream);  // 8-bit text; Unicode forms converted
double ReadDoubleValue(TStream& stream);

void WriteIntegerValue(TStream& stream, int64_t value);       // tags 2, 3, 4 or 19
void WriteTextValue(TStream& stream, std::string_view text);  // tags 6 or 12
void WriteDoubleValue(TStream& stream, double value);

}  // namespace infs
