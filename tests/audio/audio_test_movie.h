// A small movie with audio for the track-decoding tests: 20 frames at 25 per second,
// track 0 22,050 Hz stereo DCT, track 1 11,025 Hz mono RDFT (marked 8-bit, decoded to
// 16-bit all the same), track 2 not playable. The video bytes are filler.
#pragma once

#include <cstdint>
#include <vector>

namespace vx {

struct TestMovie {
  std::vector<uint8_t> bytes;
  std::vector<int16_t> stereo;  // what track 0 carries
  std::vector<int16_t> mono;    // what track 1 carries
};

TestMovie BuildTestMovie();

}  // namespace vx
