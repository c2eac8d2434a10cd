// Converter speed on a real 32-bit processor, printed as figures (run under Wine or on
// Windows): whole 1024 x 768 copies per format code on the plain and the MMX path, in
// millions of pixels per second, and how many times faster the MMX path is.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench/convert/bench_picture.h"
#include "player/codec/cpu_features.h"
#include "player/codec/pixel_format.h"
#include "player/runtime/frame_copy.h"

namespace vx::convert_bench {
namespace {

constexpr int kRounds = 5;
constexpr int kCopiesPerRound = 40;
constexpr PixelFormatCode kCodes[] = {kRgb32, kPalette8, kRgb24, kRgb555, kYuy2};

double Seconds() {
  LARGE_INTEGER counter, frequency;
  QueryPerformanceCounter(&counter);
  QueryPerformanceFrequency(&frequency);
  return double(counter.QuadPart) / double(frequency.QuadPart);
}

// The best round, so that other work on the machine counts as little as possible.
double MegapixelsPerSecond(BenchPicture& picture, PixelFormatCode code, bool mmx) {
  SetCpuFeatureMask(mmx ? ~0u : ~uint32_t{kCpuMmx});
  std::vector<uint8_t> dest = Destination(code);
  const CopyDestination target{dest.data(), ptrdiff_t(kWidth) * BytesPerPixel(code), kHeight};
  double best = 0;
  for (int round = 0; round < kRounds; ++round) {
    const double start = Seconds();
    for (int copy = 0; copy < kCopiesPerRound; ++copy) {
      CopyFrameToBuffer(picture.source, target, {0, 0, kWidth, kHeight}, code | kCopyWhole);
    }
    const double pixels = double(kCopiesPerRound) * kWidth * kHeight;
    best = std::max(best, pixels / (Seconds() - start) / 1e6);
  }
  SetCpuFeatureMask(~0u);
  return best;
}

int Run() {
  if (!(CpuFeatures() & kCpuMmx)) {
    std::fprintf(stderr, "convert_speed_win: this processor has no MMX\n");
    return 1;
  }
  BenchPicture picture;
  std::printf("%4s %12s %12s %10s\n", "code", "plain Mpx/s", "mmx Mpx/s", "mmx/plain");
  for (PixelFormatCode code : kCodes) {
    const double plain = MegapixelsPerSecond(picture, code, false);
    const double mmx = MegapixelsPerSecond(picture, code, true);
    std::printf("%4u %12.1f %12.1f %10.2f\n", unsigned(code), plain, mmx, mmx / plain);
  }
  return 0;
}

}  // namespace
}  // namespace vx::convert_bench

int main() {
  return vx::convert_bench::Run();
}
