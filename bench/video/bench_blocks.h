// Block contents the benchmarks draw with the plane writer.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "player/encoder/plane_writer.h"
#include "player/encoder/video_frame_writer.h"

namespace vx {

// DCT blocks of six coefficients: intra DC values are unsigned 11-bit, inter ones are
// differences around 0.
inline DctContent SomeDct(std::mt19937& random, bool intra) {
  DctContent dct;
  dct.dc = int16_t(intra ? 512 + random() % 1024 : int(random() % 401) - 200);
  dct.quantiser = random() % 8;
  for (int i = 0; i < 6; ++i)
    dct.coefficients[1 + random() % 20] = int16_t(int(random() % 61) - 30);
  return dct;
}

// Adds the next block to a plane `width` wide.
using BlockChooser = std::function<void(PlaneWriter&, uint32_t width, std::mt19937&)>;

// The video data of a frame whose three planes are drawn block by block by `choose`.
inline std::vector<uint8_t> MakeBenchFrame(uint32_t width, uint32_t height,
                                           const BlockChooser& choose, uint32_t seed = 1) {
  std::mt19937 random(seed);
  VideoFrameParts parts;
  std::vector<uint8_t>* outputs[] = {&parts.luma, &parts.first_chroma, &parts.second_chroma};
  for (int plane = 0; plane < 3; ++plane) {
    const uint32_t plane_width = plane == 0 ? width : width / 2;
    const uint32_t plane_height = plane == 0 ? height : height / 2;
    PlaneWriter writer(plane_width, plane_height);
    while (writer.y() < plane_height) choose(writer, plane_width, random);
    *outputs[plane] = writer.Finish();
  }
  return AssembleVideoFrame(parts);
}

}  // namespace vx
