// The first byte picks the track shape; the rest is split into packets at every "\xFF\xFF"
// pair, so one decoder also sees its state (the held-back tail) carried between packets.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "player/codec/audio_packet.h"

namespace {

class DiscardingSink : public vx::PcmSink {
 public:
  void Write(const uint8_t* bytes, size_t count) override {
    // Touch the first and last byte handed out so the sanitizer checks the range.
    if (count > 0) checksum += bytes[0] ^ bytes[count - 1];
  }
  uint32_t checksum = 0;
};

constexpr uint32_t kRates[] = {0, 8000, 11025, 22050, 32000, 44100, 48000, 65535};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t shape = data[0];
  const uint32_t rate = kRates[shape & 7];
  const uint32_t channels = (shape >> 3 & 1) + 1;
  const auto variant = shape >> 4 & 1 ? vx::AudioVariant::kDct : vx::AudioVariant::kRdft;
  auto decoder = vx::AudioDecoder::Create(rate, channels, variant);
  if (!decoder) return 0;
  DiscardingSink sink;
  const uint8_t* rest = data + 1;
  size_t left = size - 1;
  while (true) {
    const void* separator = left >= 2 ? memmem(rest, left, "\xFF\xFF", 2) : nullptr;
    const size_t length = separator ? size_t(static_cast<const uint8_t*>(separator) - rest) : left;
    // A copy of exactly the packet's size, so any read past it is caught.
    const std::vector<uint8_t> packet(rest, rest + length);
    vx::DecodeAudioPacket(*decoder, packet.data(), packet.size(), sink);
    if (!separator) break;
    rest += length + 2;
    left -= length + 2;
  }
  return 0;
}
