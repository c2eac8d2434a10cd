// The decoder compiled for the x87 unit, as the 32-bit Windows build uses it, must give the
// very samples of the SSE build: the shipped player and vxa.exe promise Linux's output.
#include <gtest/gtest.h>

#include <vector>

#include "player/encoder/audio_encoder.h"
#include "player/encoder/audio_synth.h"
#include "tests/audio/audio_track_decode.h"

namespace vx {
namespace {

// 2 s at 25 packets a second gives 50 packets for each case.
constexpr double kSeconds = 2;
constexpr uint32_t kPacketsPerSecond = 25;

// Packet n ends at n × frames / count sample frames, times channels, so no cut splits a
// multi-channel frame; with 88,200 frames, packet 1 ends at 1,764 frames.
std::vector<std::vector<uint8_t>> EncodeTrack(const std::vector<int16_t>& pcm, uint32_t rate,
                                              uint32_t channels, AudioVariant variant,
                                              double snr_db) {
  // Each case's snr_db is passed to the encoder in its options.
  AudioTrackEncoder encoder(pcm, rate, channels, variant, {snr_db});
  std::vector<std::vector<uint8_t>> packets;
  const size_t frames = pcm.size() / channels;
  const size_t count = size_t(kPacketsPerSecond * kSeconds);
  for (size_t n = 1; n <= count; ++n) {
    packets.push_back(encoder.NextPacket(n * frames / count * channels));
  }
  return packets;
}

TEST(AudioDecoderX87, DecodesEncoderOutputAsTheSseBuildDoes) {
  const struct {
    uint32_t rate;
    uint32_t channels;
    AudioVariant variant;
    double snr_db;
  } cases[] = {
      {44100, 2, AudioVariant::kRdft, 40}, {44100, 2, AudioVariant::kDct, 40},
      {44100, 1, AudioVariant::kDct, 60},  {22050, 1, AudioVariant::kRdft, 40},
      {22050, 2, AudioVariant::kDct, 20},  {11025, 2, AudioVariant::kRdft, 60},
      {8000, 1, AudioVariant::kDct, 40},
  };
  // The seed rises with each case, so every case encodes different music.
  uint32_t seed = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz x" << c.channels << " variant "
                                    << int(c.variant) << ", " << c.snr_db << " dB");
    const std::vector<int16_t> pcm = SynthesiseMusic(c.rate, c.channels, kSeconds, seed++);
    const auto packets = EncodeTrack(pcm, c.rate, c.channels, c.variant, c.snr_db);
    const bool dct = c.variant == AudioVariant::kDct;
    const std::vector<int16_t> sse = DecodeAudioTrack(c.rate, c.channels, dct, packets);
    const std::vector<int16_t> x87 = vx_x87::DecodeAudioTrack(c.rate, c.channels, dct, packets);
    ASSERT_EQ(x87.size(), sse.size());
    size_t differing = 0, first = 0;
    // Walking down from the end leaves first at the lowest differing index; it stays 0 when
    // nothing differs.
    for (size_t i = x87.size(); i-- > 0;) {
      if (x87[i] != sse[i]) ++differing, first = i;
    }
    // Reports how many of all the values differ and shows the first difference, to make a mismatch
    // easy to find.
    EXPECT_EQ(differing, 0u) << "of " << sse.size() << "; the first at " << first << ": "
                             << x87[first] << " against " << sse[first];
  }
}

}  // namespace
}  // namespace vx
