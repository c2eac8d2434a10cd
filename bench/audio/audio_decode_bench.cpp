// Decoding speed of music-like sound, as a multiple of real time on one core.
#include <benchmark/benchmark.h>

#include <vector>

#include "player/codec/audio_packet.h"
#include "player/encoder/audio_encoder.h"
#include "player/encoder/audio_synth.h"

namespace vx {
namespace {

// Four seconds of sound, which at 25 movie frames a second gives 100 packets.
constexpr double kSeconds = 4;

// Counts decoded bytes and keeps none of them, so the timing is almost all decoding.
class CountingSink : public PcmSink {
 public:
  void Write(const uint8_t*, size_t count) override { bytes += count; }
  size_t bytes = 0;
};

std::vector<std::vector<uint8_t>> EncodeTrack(uint32_t rate, uint32_t channels,
                                              AudioVariant variant) {
  const std::vector<int16_t> pcm = SynthesiseMusic(rate, channels, kSeconds);
  AudioTrackEncoder encoder(pcm, rate, channels, variant);
  std::vector<std::vector<uint8_t>> packets;
  const size_t frames = pcm.size() / channels;
  for (size_t movie_frame = 1; movie_frame <= 25 * kSeconds; ++movie_frame) {
    // The end position for frame n is n/25 of the track, rounded down to whole sample frames
    // before multiplying by channels. For example, 44100 Hz stereo over 4 s has 176400 frames, so
    // frame 1 ends at 7056 frames, which is 14112 samples.
    packets.push_back(encoder.NextPacket(movie_frame * frames / 25 * channels));
  }
  return packets;
}

void DecodeTrack(benchmark::State& state, uint32_t rate, uint32_t channels, AudioVariant variant) {
  const std::vector<std::vector<uint8_t>> packets = EncodeTrack(rate, channels, variant);
  auto decoder = AudioDecoder::Create(rate, channels, variant);
  CountingSink sink;
  for (auto _ : state) {
    for (const std::vector<uint8_t>& packet : packets) {
      DecodeAudioPacket(*decoder, packet.data(), packet.size(), sink);
    }
    benchmark::ClobberMemory();
  }
  // Each iteration decodes 4 s of audio. As a rate counter this becomes seconds of sound per
  // second of wall time.
  const double seconds = double(state.iterations()) * kSeconds;
  state.counters["x_real_time"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
  // This total accumulates over every iteration, not one pass through the track.
  state.counters["bytes"] = double(sink.bytes);
}

BENCHMARK_CAPTURE(DecodeTrack, stereo_44100_rdft, 44100, 2, AudioVariant::kRdft)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeTrack, stereo_44100_dct, 44100, 2, AudioVariant::kDct)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeTrack, mono_22050_rdft, 22050, 1, AudioVariant::kRdft)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vx
