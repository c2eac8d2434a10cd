// Frames per second of the video decoder on a whole movie made in-process by the
// encoder (key frames, then inter frames of a panning, changing picture), at every CPU
// level the processor has; one thread, 640 x 480.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/video/bench_pictures.h"
#include "player/codec/cpu_features.h"
#include "player/codec/video_decoder.h"
#include "player/encoder/movie_encoder.h"

namespace vx {
namespace {

constexpr uint32_t kWidth = 640;
constexpr uint32_t kHeight = 480;
constexpr uint32_t kFrames = 48;

// A textured scene that pans, with a bright square crossing it and a cut to a smooth
// gradient two thirds of the way: the encoder chooses DCT, motion, residue and flat
// blocks as a real clip would make it.
class Clip {
 public:
  SourcePicture Picture(uint32_t t) {
    const bool second_scene = t >= kFrames * 2 / 3;
    for (uint32_t y = 0; y < kHeight; ++y) {
      for (uint32_t x = 0; x < kWidth; ++x) {
        const uint32_t u = x + 3 * t, v = y + t;
        int value = second_scene
                        ? int(40 + (x + y) * 160 / (kWidth + kHeight))
                        : int(((u * 7) ^ (v * 5)) & 127) + 60 + int((u / 32 + v / 32) % 2) * 40;
        if (x >= 5 * t && x < 5 * t + 64 && y >= 100 && y < 164) value = 235;
        luma_[size_t(y) * kWidth + x] = uint8_t(value);
      }
    }
    for (size_t i = 0; i < cb_.size(); ++i) {
      cb_[i] = uint8_t(110 + (i + t) % 40);
      cr_[i] = uint8_t(second_scene ? 100 : 150 - i / (kWidth / 2) % 30);
    }
    return {luma_.data(), cb_.data(), cr_.data(), nullptr};
  }

 private:
  std::vector<uint8_t> luma_ = std::vector<uint8_t>(size_t(kWidth) * kHeight);
  std::vector<uint8_t> cb_ = std::vector<uint8_t>(size_t(kWidth / 2) * (kHeight / 2));
  std::vector<uint8_t> cr_ = std::vector<uint8_t>(cb_.size());
};

// The video data of every frame, encoded once for all levels.
const std::vector<std::vector<uint8_t>>& MovieFrames() {
  static const std::vector<std::vector<uint8_t>> frames = [] {
    EncoderSettings settings;
    settings.format = {kWidth, kHeight, 'i', false, false};
    settings.frame_count = kFrames;
    settings.key_interval = 24;
    settings.quality = 70;
    settings.preset = *PresetByName("fast");
    MovieEncoder encoder(settings);
    Clip clip;
    std::vector<std::vector<uint8_t>> video;
    for (uint32_t t = 0; t < kFrames; ++t) video.push_back(encoder.Encode(clip.Picture(t)).video);
    return video;
  }();
  return frames;
}

void DecodeMovie(benchmark::State& state, CpuLevel level) {
  const std::vector<std::vector<uint8_t>>& frames = MovieFrames();
  bench::BenchPictures buffers(kWidth, kHeight, 0);
  FrameBufferSet& pictures = buffers.set();
  VideoDecoder decoder(ComputeBundleSizes(kWidth));
  SetCpuLevel(level);
  for (auto _ : state) {
    for (const std::vector<uint8_t>& video : frames) {
      benchmark::DoNotOptimize(decoder.DecodeFrame(pictures, {}, video.data(), video.size(), 0, 0));
    }
  }
  SetCpuLevel(DetectedCpuLevel());
  state.counters["fps"] =
      benchmark::Counter(double(state.iterations()) * kFrames, benchmark::Counter::kIsRate);
}

const bool kRegistered = [] {
  for (CpuLevel level : kCpuLevels) {
    if (level > DetectedCpuLevel()) continue;
    const std::string title = std::string("DecodeMovie/") + CpuLevelName(level);
    benchmark::RegisterBenchmark(title.c_str(), DecodeMovie, level)->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
}  // namespace vx
