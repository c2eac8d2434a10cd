/*
 * Checks DecodeAudioPacket on packets built here: a 32-bit little-endian byte count, then flat
 * 22,050 Hz mono RDFT frames. The cases check that it writes whole frames to the sink until the
 * count is used up, cuts the last write to what the count still owes, and returns the bytes
 * written. They also check that packets with no count word or a zero count leave the decoder as it
 * was, and that each frame is cross-faded from the one before it.
 */
#include "player/codec/audio_packet.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/audio/audio_test_frames.h"

namespace vx {
namespace {

// Keeps each write's byte count and appends the bytes read as 16-bit values; an odd trailing byte
// is dropped by count / 2.
class CollectingSink : public PcmSink {
 public:
  void Write(const uint8_t* bytes, size_t count) override {
    writes.push_back(count);
    const auto* values = reinterpret_cast<const int16_t*>(bytes);
    samples.insert(samples.end(), values, values + count / 2);
  }
  std::vector<size_t> writes;
  std::vector<int16_t> samples;
};

// 960 is 1024 × 15 / 16, the delivered values of that layout.
constexpr size_t kFrameBytes = 2 * 960;  // delivered by one 22,050 Hz mono frame

// A frame whose samples all equal level (see the decoder tests).
std::vector<uint8_t> FlatFrame(int level) {
  const AudioLayout layout = ComputeAudioLayout(22050, 1, AudioVariant::kRdft);
  TestTransform transform = SilentTransform(layout);
  // Only coefficient 0 is non-zero, so the inverse transform gives the same value at every sample
  // of the frame.
  transform.first = 32.0 * level;
  return TestFrame(layout, {transform});
}

std::vector<uint8_t> Packet(uint32_t count, const std::vector<int>& levels) {
  // The count is stored low byte first.
  std::vector<uint8_t> packet = {uint8_t(count), uint8_t(count >> 8), uint8_t(count >> 16),
                                 uint8_t(count >> 24)};
  for (int level : levels) {
    const std::vector<uint8_t> frame = FlatFrame(level);
    packet.insert(packet.end(), frame.begin(), frame.end());
  }
  return packet;
}

struct Walk {
  size_t returned;
  std::vector<size_t> writes;
};

// A fresh decoder for each packet, so no tail held back from an earlier case can fade into this
// one.
Walk DecodeFresh(const std::vector<uint8_t>& packet) {
  auto decoder = AudioDecoder::Create(22050, 1, AudioVariant::kRdft);
  CollectingSink sink;
  const size_t returned = DecodeAudioPacket(*decoder, packet.data(), packet.size(), sink);
  return {returned, sink.writes};
}

TEST(AudioPacket, WalkTakesOwedBytesAndStopsAtTheEnd) {
  const struct {
    const char* name;
    std::vector<uint8_t> packet;
    std::vector<size_t> writes;
  } cases[] = {
      {"shorter than the count word", {0x10, 0x00, 0x00}, {}},
      {"count of zero", Packet(0, {5, 6}), {}},
      {"count word only", Packet(100, {}), {}},
      {"count cut inside the first frame", Packet(100, {5, 6}), {100}},
      {"count cut inside the second frame", Packet(kFrameBytes + 6, {5, 6, 7}), {kFrameBytes, 6}},
      {"count past the frames", Packet(10 * kFrameBytes, {5, 6}), {kFrameBytes, kFrameBytes}},
  };
  for (const auto& c : cases) {
    const Walk walk = DecodeFresh(c.packet);
    EXPECT_EQ(walk.writes, c.writes) << c.name;
    size_t total = 0;
    for (size_t w : c.writes) total += w;
    // The return value must equal the bytes handed to the sink, whatever the count word claimed.
    EXPECT_EQ(walk.returned, total) << c.name;
  }
}

TEST(AudioPacket, EmptyPacketsLeaveTheDecoderUntouched) {
  auto decoder = AudioDecoder::Create(22050, 1, AudioVariant::kRdft);
  CollectingSink sink;
  const std::vector<uint8_t> short_packet = {1, 0, 0};
  // A frame at -300 would leave a tail far from 300, so any trace of it would show in the samples
  // checked below.
  const std::vector<uint8_t> zero_count = Packet(0, {-300});
  DecodeAudioPacket(*decoder, short_packet.data(), short_packet.size(), sink);
  DecodeAudioPacket(*decoder, zero_count.data(), zero_count.size(), sink);
  // Had either decoded a frame, this one would be cross-faded from its tail.
  const std::vector<uint8_t> packet = Packet(kFrameBytes, {300});
  DecodeAudioPacket(*decoder, packet.data(), packet.size(), sink);
  EXPECT_EQ(sink.samples, std::vector<int16_t>(960, 300));
}

TEST(AudioPacket, FramesFollowEachOtherAndAShortLastWordReadsAsZero) {
  std::vector<uint8_t> packet = Packet(3 * kFrameBytes, {100, 200, 400});
  // The last frame's final word is padding; dropping its top bytes changes nothing.
  packet.erase(packet.end() - 3, packet.end());
  auto decoder = AudioDecoder::Create(22050, 1, AudioVariant::kRdft);
  CollectingSink sink;
  EXPECT_EQ(DecodeAudioPacket(*decoder, packet.data(), packet.size(), sink), 3 * kFrameBytes);
  ASSERT_EQ(sink.samples.size(), 3 * 960u);
  EXPECT_EQ(sink.samples[0], 100);
  EXPECT_EQ(sink.samples[959], 100);
  // The second frame's first value is still 100 because the fade starts from the first frame's
  // held-back tail.
  EXPECT_EQ(sink.samples[960], 100);  // fade from the held-back 100s to 200
  // The fade lasts 64 values, this layout's overlap_values, so from index 960 + 64 only the new
  // level is left.
  EXPECT_EQ(sink.samples[960 + 64], 200);
  // Halfway through the last fade both levels weigh 32 of 64: (200 × 32 + 400 × 32) >> 6 = 19200 /
  // 64 = 300.
  EXPECT_EQ(sink.samples[1920 + 32], (200 * 32 + 400 * 32) >> 6);
  EXPECT_EQ(sink.samples.back(), 400);
}

}  // namespace
}  // namespace vx
