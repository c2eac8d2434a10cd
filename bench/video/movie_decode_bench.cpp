// Frames per second of the video decoder on a whole movie made in-process by the
// encoder (key frames, then inter frames of a panning, changing picture), at every CPU
// level the processor has; one thread, 640 x 480. With VX_BENCH_MOVIES set to movie
// files separated by ':' (made by `vxa encode`, video only or not), each of them too.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/video/bench_pictures.h"
#include "player/codec/cpu_features.h"
#include "player/codec/video_decoder.h"
#include "player/encoder/movie_encoder.h"
#include "player/runtime/container.h"
#include "player/runtime/frame_walker.h"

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

// A movie's frames in memory, as the decoder takes them.
struct Movie {
  uint32_t width = 0, height = 0;
  uint32_t decode_flags = 0, movie_flags = 0;
  std::vector<std::vector<uint8_t>> frames;  // whole frames, padded
  std::vector<FrameWalker> walkers;
};

std::shared_ptr<Movie> MovieFile(const std::string& path) {
  MovieContainer container;
  if (container.Open(FileByteSource::Open(path, 0)) != ContainerError::kNone) return nullptr;
  auto movie = std::make_shared<Movie>();
  const MovieHeader& header = container.header();
  movie->width = (header.width + 7) & ~7u;
  movie->height = (header.height + 7) & ~7u;
  movie->movie_flags = header.flags;
  movie->decode_flags = container.open_flags() | (header.flags & kMovieGrayscale);
  FrameLocation location;
  for (uint32_t n = 1; container.Locate(n, &location); ++n) {
    std::vector<uint8_t> frame(size_t(location.length) + kFramePadding);
    if (!container.ReadFrame(location, frame.data())) return nullptr;
    movie->frames.push_back(std::move(frame));
    movie->walkers.emplace_back(movie->frames.back().data(), location.length,
                                header.audio_track_count);
  }
  return movie;
}

void DecodeFrames(benchmark::State& state, CpuLevel level, uint32_t width, uint32_t height,
                  size_t frame_count, const auto& decode_frame) {
  bench::BenchPictures buffers(width, height, 0);
  FrameBufferSet& pictures = buffers.set();
  VideoDecoder decoder(ComputeBundleSizes(width));
  SetCpuLevel(level);
  for (auto _ : state) {
    for (size_t n = 0; n < frame_count; ++n) {
      benchmark::DoNotOptimize(decode_frame(decoder, pictures, n));
    }
  }
  SetCpuLevel(DetectedCpuLevel());
  state.counters["fps"] =
      benchmark::Counter(double(state.iterations()) * frame_count, benchmark::Counter::kIsRate);
}

void DecodeMovie(benchmark::State& state, CpuLevel level) {
  const std::vector<std::vector<uint8_t>>& frames = MovieFrames();
  DecodeFrames(state, level, kWidth, kHeight, frames.size(),
               [&](VideoDecoder& decoder, FrameBufferSet& pictures, size_t n) {
                 return decoder.DecodeFrame(pictures, {}, frames[n].data(), frames[n].size(), 0, 0);
               });
}

void DecodeMovieFile(benchmark::State& state, CpuLevel level, std::shared_ptr<Movie> movie) {
  // Walked once here: the audio packets are no part of the video decoder's time.
  std::vector<std::pair<const uint8_t*, size_t>> videos;
  for (FrameWalker walker : movie->walkers)
    videos.emplace_back(walker.video(), walker.video_size());
  DecodeFrames(state, level, movie->width, movie->height, videos.size(),
               [&](VideoDecoder& decoder, FrameBufferSet& pictures, size_t n) {
                 return decoder.DecodeFrame(pictures, {}, videos[n].first, videos[n].second,
                                            movie->decode_flags, movie->movie_flags);
               });
}

void RegisterAtEveryLevel(const std::string& name, const auto& benchmark_at) {
  for (CpuLevel level : kCpuLevels) {
    if (level > DetectedCpuLevel()) continue;
    const std::string title = name + "/" + CpuLevelName(level);
    benchmark::RegisterBenchmark(title.c_str(), [=](benchmark::State& state) {
      benchmark_at(state, level);
    })->Unit(benchmark::kMillisecond);
  }
}

const bool kRegistered = [] {
  RegisterAtEveryLevel("DecodeMovie", DecodeMovie);
  const char* files = std::getenv("VX_BENCH_MOVIES");
  std::istringstream paths(files != nullptr ? files : "");
  for (std::string path; std::getline(paths, path, ':');) {
    std::shared_ptr<Movie> movie = MovieFile(path);
    if (movie == nullptr) continue;
    const std::string name = "DecodeFile/" + path.substr(path.rfind('/') + 1);
    RegisterAtEveryLevel(name, [movie](benchmark::State& state, CpuLevel level) {
      DecodeMovieFile(state, level, movie);
    });
  }
  return true;
}();

}  // namespace
}  // namespace vx
