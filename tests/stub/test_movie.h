// A writer of small Flash movies for the tests: uncompressed ("FWS") or zlib-compressed ("CWS"),
// with a frame rectangle, a background colour and FSCommand actions in the first frame.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace stub::testing {

struct TestMovie {
  bool compressed = false;
  uint8_t version = 10;
  int32_t xmin = 0;
  int32_t xmax = 11000;  // twips
  int32_t ymin = 0;
  int32_t ymax = 8000;
  uint32_t background = 0x3366CC;  // RRGGBB
  uint16_t frame_rate = 24 << 8;   // 8.8 fixed point
  uint16_t frame_count = 1;
  std::vector<std::pair<std::string, std::string>> fscommands;  // command, arguments
  std::size_t padding = 0;  // bytes of an unknown tag that fill the movie out
};

std::vector<uint8_t> WriteTestMovie(const TestMovie& movie);

}  // namespace stub::testing
