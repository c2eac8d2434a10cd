// Decodes a whole track, packet by packet, with a fresh decoder. The same source is also
// compiled into the decoder built for the x87 unit (tests/audio/CMakeLists.txt), whose
// namespace vx is renamed vx_x87 there, so one test program can hold both decoders.
#pragma once

#include <cstdint>
#include <vector>

namespace vx {

// dct selects the DCT variant, else RDFT: a plain bool, since the two builds' AudioVariant
// are different types. Returns the interleaved 16-bit values of every packet.
std::vector<int16_t> DecodeAudioTrack(uint32_t sample_rate, uint32_t channels, bool dct,
                                      const std::vector<std::vector<uint8_t>>& packets);

}  // namespace vx

namespace vx_x87 {

std::vector<int16_t> DecodeAudioTrack(uint32_t sample_rate, uint32_t channels, bool dct,
                                      const std::vector<std::vector<uint8_t>>& packets);

}  // namespace vx_x87
