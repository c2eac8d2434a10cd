// Builds test bit streams field by field, or from tree codes written as bit strings
// in stream order ("1000").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "player/encoder/bit_writer.h"

namespace vx {

class StreamBuilder {
 public:
  StreamBuilder& Field(uint32_t value, unsigned n) {
    writer_.Write(value, n);
    return *this;
  }
  StreamBuilder& Code(const std::string& bits) {
    for (char c : bits) {
      if (c == '0' || c == '1') writer_.Write(c == '1', 1);
    }
    return *this;
  }
  std::vector<uint8_t> Bytes() const { return writer_.Bytes(); }

 private:
  BitWriter writer_;
};

}  // namespace vx
