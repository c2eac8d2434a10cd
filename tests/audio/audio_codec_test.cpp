// Encoder against decoder: round trips of music-like sound, the 29-bit floats and the
// run layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "player/codec/audio_coefficients.h"
#include "player/codec/audio_packet.h"
#include "player/encoder/audio_encoder.h"
#include "player/encoder/audio_run_layout.h"
#include "player/encoder/audio_synth.h"

namespace vx {
namespace {

// Collects decoded output as 16-bit samples. The count arrives in bytes and is halved.
class CollectingSink : public PcmSink {
 public:
  void Write(const uint8_t* bytes, size_t count) override {
    const auto* values = reinterpret_cast<const int16_t*>(bytes);
    samples.insert(samples.end(), values, values + count / 2);
  }
  std::vector<int16_t> samples;
};

struct RoundTrip {
  std::vector<int16_t> decoded;
  size_t packet_bytes = 0;
};

// The first four bytes read as a little-endian 32-bit count. The top byte is widened first, so the
// shift by 24 is done unsigned.
uint32_t PacketCount(const std::vector<uint8_t>& packet) {
  return packet[0] | packet[1] << 8 | packet[2] << 16 | uint32_t(packet[3]) << 24;
}

// Packets as a 25 frames-per-second movie would carry them.
RoundTrip EncodeAndDecode(const std::vector<int16_t>& pcm, uint32_t rate, uint32_t channels,
                          AudioVariant variant, const AudioEncoderOptions& options) {
  AudioTrackEncoder encoder(pcm, rate, channels, variant, options);
  auto decoder = AudioDecoder::Create(rate, channels, variant);
  CollectingSink sink;
  RoundTrip trip;
  uint32_t largest_count = 0;
  const size_t frames = pcm.size() / channels;
  // Movie frames go on until every input value has been decoded.
  for (size_t movie_frame = 1; sink.samples.size() < pcm.size(); ++movie_frame) {
    const std::vector<uint8_t> packet =
        encoder.NextPacket(movie_frame * frames / 25 * channels + channels);
    trip.packet_bytes += packet.size();
    // Empty packets carry no count and are left out of the largest.
    if (!packet.empty()) largest_count = std::max(largest_count, PacketCount(packet));
    DecodeAudioPacket(*decoder, packet.data(), packet.size(), sink);
  }
  // The encoder's own record of its largest count must equal the largest count the packets
  // carried.
  EXPECT_EQ(encoder.largest_count(), largest_count);
  trip.decoded = sink.samples;
  return trip;
}

double SnrDb(const std::vector<int16_t>& original, const std::vector<int16_t>& decoded) {
  double signal = 0, noise = 0;
  for (size_t i = 0; i < original.size(); ++i) {
    signal += double(original[i]) * original[i];
    const double error = double(original[i]) - decoded[i];
    noise += error * error;
  }
  // Noise is floored at 1e-9, so an exact round trip gives a large finite ratio instead of a
  // division by zero.
  return 10 * std::log10(signal / std::max(noise, 1e-9));
}

TEST(AudioCodec, MusicRoundTripsAtFortyDecibels) {
  const struct {
    uint32_t rate;
    uint32_t channels;
    AudioVariant variant;
  } configs[] = {
      {11025, 1, AudioVariant::kRdft}, {11025, 1, AudioVariant::kDct},
      {22050, 1, AudioVariant::kRdft}, {22050, 1, AudioVariant::kDct},
      {22050, 2, AudioVariant::kRdft}, {22050, 2, AudioVariant::kDct},
      {44100, 1, AudioVariant::kRdft}, {44100, 1, AudioVariant::kDct},
      {44100, 2, AudioVariant::kRdft}, {44100, 2, AudioVariant::kDct},
  };
  // Also the time base for the kbit/s figure printed below.
  const double seconds = 1.5;
  for (const auto& config : configs) {
    const char* variant = config.variant == AudioVariant::kDct ? "DCT" : "RDFT";
    SCOPED_TRACE(testing::Message() << config.rate << " Hz x" << config.channels << " " << variant);
    const std::vector<int16_t> pcm = SynthesiseMusic(config.rate, config.channels, seconds);
    for (double target : {30.0, 40.0, 50.0, 60.0}) {
      const RoundTrip trip = EncodeAndDecode(pcm, config.rate, config.channels, config.variant,
                                             AudioEncoderOptions{target});
      ASSERT_EQ(trip.decoded.size(), pcm.size());
      const double snr = SnrDb(pcm, trip.decoded);
      std::printf("%5u Hz x%u %-4s target %2.0f dB: SNR %5.1f dB at %6.1f kbit/s\n", config.rate,
                  config.channels, variant, target, snr, trip.packet_bytes * 8 / seconds / 1000);
      // The 40 dB floor is enforced only at the default target of AudioEncoderOptions. Every
      // target must be met within 1 dB.
      if (target == AudioEncoderOptions{}.snr_db) {
        EXPECT_GE(snr, 40.0);
      }
      EXPECT_GE(snr, target - 1);
    }
  }
}

TEST(AudioCodec, FloatFieldsRoundTrip) {
  const struct {
    double value;
    double decoded;
  } cases[] = {
      {0, 0},
      {1, 1},
      {-1234.5, -1234.5},
      {1.0 / 3, 2796203.0 / 8388608},  // exponent 0 keeps the most bits
      {3e9, 8388607.0 * 256},          // clamped to the largest value
      {1e-9, 0},
  };
  // Each value goes through the 29-bit field and back. For 1/3, 8388608 / 3 is about 2796202.67
  // and keeps 2796203. 3e9 is clamped to 8388607 * 256, and 1e-9 vanishes to 0.
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(AudioFloat29(EncodeAudioFloat29(c.value)), c.decoded) << c.value;
  }
}

TEST(AudioCodec, RunLayoutIsTheCheapest) {
  // The case comments count from coefficient 2, so the runs cover 510 coefficients.
  const uint32_t length = 512;
  const struct {
    const char* name;
    std::vector<std::pair<uint32_t, int32_t>> values;
    size_t bits;
  } cases[] = {
      // One run of code 15 (64 units) covers all 510 coefficients.
      {"silence", {}, 9},
      // A run of 8 at width 1 (1 + 4 + 8 + 1 sign), then silence to the end.
      {"one value first", {{2, 1}}, 14 + 9},
      // 8 coefficients of width 3 then zeros: beats any single wide run.
      {"one loud unit", {{2, 7}, {9, -4}}, 1 + 4 + 8 * 3 + 2 + 9},
      // A value in the short last unit (506..511): zero runs of 32, 16 and 15 units, then a
      // run of 8 clipped to the 6 last coefficients.
      {"one value last", {{511, -1}}, 3 * 9 + 1 + 4 + 6 + 1},
  };
  for (const auto& c : cases) {
    // Every coefficient is zero except the listed indices.
    std::vector<int32_t> values(length, 0);
    for (const auto& [j, v] : c.values) values[j] = v;
    BitWriter writer;
    // CheapestAudioRuns chooses the runs and WriteAudioRuns emits them. The bit count must equal
    // the hand-counted cost of each case.
    WriteAudioRuns(CheapestAudioRuns(values.data(), length), values.data(), writer);
    EXPECT_EQ(writer.bit_count(), c.bits) << c.name;
  }
}

}  // namespace
}  // namespace vx
