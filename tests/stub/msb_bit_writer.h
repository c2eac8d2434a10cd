// Bits written most significant first, as movie heads pack their frame rectangle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace stub::testing {

class MsbBitWriter {
 public:
  void Put(int64_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      if (used_ % 8 == 0) bytes_.push_back(0);
      if ((value >> i) & 1) bytes_.back() |= static_cast<uint8_t>(0x80 >> (used_ % 8));
      ++used_;
    }
  }
  // Moves on to the next byte boundary.
  void Align() { used_ = bytes_.size() * 8; }
  std::vector<uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  std::size_t used_ = 0;
};

}  // namespace stub::testing
