/*
 * Decodes a track by feeding its packets in order to one decoder, so each packet's first frame is
 * cross-faded from the tail of the packet before it. Every write is appended to the returned
 * vector as 16-bit values.
 */
#include "tests/audio/audio_track_decode.h"

#include <cstring>

#include "player/codec/audio_packet.h"

namespace vx {
namespace {

// Appends to a vector that the caller owns, which must outlive the sink.
class CollectingSink : public PcmSink {
 public:
  explicit CollectingSink(std::vector<int16_t>& samples) : samples_(samples) {}

  void Write(const uint8_t* bytes, size_t count) override {
    const size_t old_size = samples_.size();
    // The vector is grown before the copy so that the memcpy has room; an odd trailing byte is
    // dropped.
    samples_.resize(old_size + count / 2);
    std::memcpy(samples_.data() + old_size, bytes, count / 2 * 2);
  }

 private:
  std::vector<int16_t>& samples_;
};

}  // namespace

std::vector<int16_t> DecodeAudioTrack(uint32_t sample_rate, uint32_t channels, bool dct,
                                      const std::vector<std::vector<uint8_t>>& packets) {
  // The bool is turned into this build's own AudioVariant.
  auto decoder =
      AudioDecoder::Create(sample_rate, channels, dct ? AudioVariant::kDct : AudioVariant::kRdft);
  std::vector<int16_t> samples;
  CollectingSink sink(samples);
  for (const std::vector<uint8_t>& packet : packets) {
    DecodeAudioPacket(*decoder, packet.data(), packet.size(), sink);
  }
  return samples;
}

}  // namespace vx
