// Converter throughput per format code and path, against a per-pixel floating-point
// conversion, and the partial copy of changed cells against a whole copy.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "bench/convert/bench_picture.h"
#include "player/codec/cpu_features.h"
#include "player/codec/pixel_format.h"
#include "player/runtime/frame_copy.h"

namespace vx::convert_bench {
namespace {

BenchPicture& Picture() {
  static BenchPicture picture;
  return picture;
}

// Whole copies of the picture; arguments: format code, 1 for the MMX path.
void BM_Convert(benchmark::State& state) {
  const uint32_t code = uint32_t(state.range(0));
  const bool mmx = state.range(1) != 0;
  if (mmx && !(CpuFeatures() & kCpuMmx)) return state.SkipWithError("no MMX");
  SetCpuFeatureMask(mmx ? ~0u : ~uint32_t{kCpuMmx});
  BenchPicture& picture = Picture();
  std::vector<uint8_t> dest = Destination(code);
  const CopyDestination target{dest.data(), ptrdiff_t(kWidth) * BytesPerPixel(code), kHeight};
  for (auto _ : state) {
    CopyFrameToBuffer(picture.source, target, {0, 0, kWidth, kHeight}, code | kCopyWhole);
    benchmark::DoNotOptimize(dest.data());
  }
  SetCpuFeatureMask(~0u);
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
  state.SetLabel(mmx ? "mmx" : "plain");
}
BENCHMARK(BM_Convert)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 15, 1), {0, 1}})
    ->ArgNames({"code", "mmx"});

// The straightforward conversion the plain path must beat: floating point per pixel.
void BM_FloatReference(benchmark::State& state) {
  BenchPicture& picture = Picture();
  std::vector<uint8_t> dest = Destination(kRgb32);
  auto clamp = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 255.0f)); };
  for (auto _ : state) {
    uint8_t* out = dest.data();
    for (int y = 0; y < kHeight; ++y) {
      const uint8_t* luma = picture.planes[kLumaPlane].data() + y * kWidth;
      const uint8_t* cr = picture.planes[kFirstChromaPlane].data() + y / 2 * (kWidth / 2);
      const uint8_t* cb = picture.planes[kSecondChromaPlane].data() + y / 2 * (kWidth / 2);
      for (int x = 0; x < kWidth; ++x, out += 4) {
        const float l = 1.164f * (luma[x] - 16.0f);
        const float r = cr[x / 2] - 128.0f, b = cb[x / 2] - 128.0f;
        const uint32_t pixel = clamp(l + 1.596f * r) << 16 |
                               clamp(l - 0.392f * b - 0.813f * r) << 8 | clamp(l + 2.017f * b);
        std::memcpy(out, &pixel, 4);
      }
    }
    benchmark::DoNotOptimize(dest.data());
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_FloatReference);

// A 32-bit copy with a share of the cells changed (argument: percent; 100 = whole copy).
void BM_CopyChanged(benchmark::State& state) {
  const int percent = int(state.range(0));
  BenchPicture& picture = Picture();
  std::mt19937 rng(2);
  for (uint8_t& cell : picture.cells) cell = int(rng() % 100) < percent ? 1 : 0;
  std::vector<uint8_t> dest = Destination(kRgb32);
  const CopyDestination target{dest.data(), ptrdiff_t(kWidth) * 4, kHeight};
  for (auto _ : state) {
    picture.source.change_level = percent;
    CopyFrameToBuffer(picture.source, target, {0, 0, kWidth, kHeight},
                      kRgb32 | (percent >= 100 ? kCopyWhole : 0));
    benchmark::DoNotOptimize(dest.data());
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_CopyChanged)->Arg(10)->Arg(100)->ArgName("changed_percent");

}  // namespace
}  // namespace vx::convert_bench
