// Frames per second of the video decoder, one thread, 1024 x 768, for four kinds of
// frame made by the writer.
#include <benchmark/benchmark.h>

#include <functional>
#include <random>
#include <vector>

#include "bench/video/bench_blocks.h"
#include "bench/video/bench_pictures.h"
#include "player/codec/video_decoder.h"
#include "player/encoder/plane_writer.h"
#include "player/encoder/video_frame_writer.h"

namespace vx {
namespace {

// Times the video decoder on one 1024 x 768 frame per benchmark, built once by MakeBenchFrame from
// a block chooser. Each of the four choosers gives a different mix of block kinds. DecodeFrames
// decodes the same encoded frame on every iteration into two pictures that start at 0x80. It
// reports frames per second and the encoded frame's size.
constexpr uint32_t kWidth = 1024;
constexpr uint32_t kHeight = 768;

std::vector<uint8_t> MakeFrame(const BlockChooser& choose) {
  return MakeBenchFrame(kWidth, kHeight, choose);
}

void AllIntra(PlaneWriter& writer, uint32_t, std::mt19937& random) {
  writer.Draw(SomeDct(random, true));
}

void CheapBlocks(PlaneWriter& writer, uint32_t width, std::mt19937& random) {
  // The raw colours are drawn on every call, whatever case follows, so later draws from `random`
  // don't depend on which case ran.
  RawContent raw;
  for (uint8_t& c : raw.colours) c = uint8_t(random());
  // Five cases with even odds: fill, pattern, raw, scaled fill and run.
  switch (random() % 5) {
    case 0:
      writer.Draw(FillContent{uint8_t(random())});
      break;
    case 1:
      writer.Draw(PatternContent{uint8_t(random()), uint8_t(random()), {1, 2, 3, 4, 5, 6, 7, 8}});
      break;
    case 2:
      writer.Draw(raw);
      break;
    case 3:
      // A scaled fill only starts on a row that is a multiple of 16 with 16 columns left. For
      // example, x = 1016 in the 1024-wide luma would need 1032, so it falls back to a plain fill.
      if (writer.y() % 16 == 0 && writer.x() + 16 <= width) {
        writer.Scaled(FillContent{uint8_t(random())});
      } else {
        writer.Draw(FillContent{uint8_t(random())});
      }
      break;
    default: {
      RunContent run;
      run.path = random() % 16;
      for (int i = 0; i < 4; ++i) {
        const uint8_t colour = uint8_t(random());
        run.Add(16, true, &colour);
      }
      writer.Draw(run);
    }
  }
}

void MostlySkip(PlaneWriter& writer, uint32_t, std::mt19937& random) {
  // About one block in 20 gets motion with each offset in -3..3, and the rest are skipped.
  if (random() % 20 == 0) {
    writer.Motion(int(random() % 7) - 3, int(random() % 7) - 3);
  } else {
    writer.Skip();
  }
}

void MotionAndInter(PlaneWriter& writer, uint32_t, std::mt19937& random) {
  // Offsets in -4..4 are drawn before the coin flip, so both branches use the same range.
  const int dx = int(random() % 9) - 4, dy = int(random() % 9) - 4;
  if (random() % 2) {
    writer.Motion(dx, dy);
  } else {
    writer.Inter(dx, dy, SomeDct(random, false));
  }
}

void DecodeFrames(benchmark::State& state, const BlockChooser& choose) {
  const std::vector<uint8_t> video = MakeFrame(choose);
  bench::BenchPictures buffers(kWidth, kHeight, 0x80);
  FrameBufferSet& pictures = buffers.set();
  VideoDecoder decoder(ComputeBundleSizes(kWidth));
  for (auto _ : state) {
    benchmark::DoNotOptimize(decoder.DecodeFrame(pictures, {}, video.data(), video.size(), 0, 0));
  }
  // One frame per iteration, as a rate over the timed run.
  state.counters["fps"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  // The encoded size is the same for every iteration.
  state.counters["frame_bytes"] = double(video.size());
}

BENCHMARK_CAPTURE(DecodeFrames, AllIntraKeyFrame, AllIntra)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeFrames, CheapBlocksKeyFrame, CheapBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeFrames, SkipDominatedInterFrame, MostlySkip)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeFrames, MotionAndInterFrame, MotionAndInter)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vx
