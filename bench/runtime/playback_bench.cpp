// Playback figures of the runtime on a 1024 x 768, 25 frames a second movie with a
// 22,050 Hz stereo track (made with the movie writer, or given on the command line):
// frames per second as fast as possible with one and with two decode workers (the
// pipeline: read, decode, copy through the converter into a 32-bit buffer), and the
// processor time that playing at the movie's own speed takes. The fast runs are
// repeated; their medians and the load average are printed, since other work on the
// machine moves the figures.
//   playback_bench [MOVIE]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/video/bench_blocks.h"
#include "player/codec/pixel_format.h"
#include "player/runtime/movie.h"
#include "player/runtime/time_source.h"
#include "tools/encode/audio_encoder.h"
#include "tools/encode/audio_synth.h"
#include "tools/encode/movie_writer.h"
#include "tools/encode/plane_writer.h"
#include "tools/encode/video_frame_writer.h"

namespace vx {
namespace {

constexpr uint32_t kWidth = 1024, kHeight = 768, kFrames = 125, kKeyEvery = 25;
constexpr int kRounds = 5;

void KeyBlock(PlaneWriter& writer, uint32_t, std::mt19937& random) {
  writer.Draw(SomeDct(random, true));
}

// Skips, motion and inter DCT blocks.
void InterBlock(PlaneWriter& writer, uint32_t, std::mt19937& random) {
  const uint32_t choice = random() % 4;
  if (choice == 0) {
    writer.Skip();
  } else if (choice == 1) {
    writer.Motion(int(random() % 9) - 4, int(random() % 9) - 4);
  } else {
    writer.Inter(int(random() % 9) - 4, int(random() % 9) - 4, SomeDct(random, false));
  }
}

std::vector<uint8_t> MakeVideo(bool key, uint32_t seed) {
  return MakeBenchFrame(kWidth, kHeight, key ? KeyBlock : InterBlock, seed);
}

std::string WriteBenchMovie() {
  std::printf("writing a %u x %u movie of %u frames...\n", kWidth, kHeight, kFrames);
  const std::vector<uint8_t> key = MakeVideo(true, 1);
  const std::vector<uint8_t> inter[2] = {MakeVideo(false, 2), MakeVideo(false, 3)};
  const std::vector<int16_t> pcm = SynthesiseMusic(22050, 2, kFrames / 25.0, 7);
  AudioTrackEncoder encoder(pcm, 22050, 2, AudioVariant::kRdft);
  MovieWriter writer('i', kWidth, kHeight, 25, 1);
  writer.AddTrack({22050 * 4, 22050 | kAudioPlayable | kAudioStereo | kAudio16Bit, 0});
  for (uint32_t n = 0; n < kFrames; ++n) {
    const bool is_key = n % kKeyEvery == 0;
    writer.AddFrame(AssembleFrame({encoder.NextPacket(pcm.size() * (n + 1) / kFrames)},
                                  is_key ? key : inter[n % 2]),
                    is_key);
  }
  const std::vector<uint8_t> bytes = writer.Finish();
  const std::string path = "/tmp/vx_playback_bench.vxa";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) return "";
  std::fclose(file);
  return path;
}

double CpuSeconds() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Run {
  double seconds = 0, cpu_seconds = 0;
  uint32_t frames = 0;
};

// Plays every frame once, waiting for each frame's time unless `fast`.
Run Play(const std::string& path, int workers, bool fast) {
  for (int i = 0; i < workers; ++i) StartDecodeWorker(i);
  InstallSoundOutput(InstallNullSound);
  if (fast) SetRateOverride(0, 0);
  Run run;
  const auto started = std::chrono::steady_clock::now();
  const double cpu_started = CpuSeconds();
  Movie* movie = OpenMovie(MovieInput::File(path.c_str()), fast ? kOpenRateOverride : 0);
  if (!movie) {
    std::fprintf(stderr, "playback_bench: %s\n", LastErrorText());
    StopDecodeWorkers();
    return run;
  }
  std::vector<uint8_t> display(size_t(kWidth) * kHeight * 4);
  const CopyTarget target{display.data(), kWidth * 4, kHeight, kWidth, kHeight, kRgb32};
  StartBackgroundDecode(movie);
  for (bool more = true; more;) {
    while (MovieWait(movie)) CurrentTimeSource().Sleep(1);
    more = movie->current_frame != movie->frame_count;
    StepResult step;
    while ((step = StepMovie(movie, more, target)) == StepResult::kDecoding) {
    }
    if (step == StepResult::kFailed) break;
    ++run.frames;
  }
  CloseMovie(movie);
  StopDecodeWorkers();
  InstallSoundOutput(nullptr);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  run.cpu_seconds = CpuSeconds() - cpu_started;
  return run;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string LoadAverage() {
  double load[1];
  if (getloadavg(load, 1) != 1) return "unknown";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", load[0]);
  return text;
}

}  // namespace
}  // namespace vx

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : vx::WriteBenchMovie();
  if (path.empty()) return 1;
  // Alternating runs, so that a change in the machine's load hits both worker counts.
  std::vector<double> one, two;
  for (int round = 0; round < vx::kRounds; ++round) {
    const vx::Run single = vx::Play(path, 1, true);
    const vx::Run pair = vx::Play(path, 2, true);
    one.push_back(single.frames / single.seconds);
    two.push_back(pair.frames / pair.seconds);
    std::printf("round %d: fast, 1 worker %.1f frames/s, 2 workers %.1f frames/s (%.2fx)\n",
                round + 1, one.back(), two.back(), two.back() / one.back());
  }
  const double median_one = vx::Median(one), median_two = vx::Median(two);
  std::printf(
      "median of %d: 1 worker %.1f frames/s, 2 workers %.1f frames/s, two workers / one: %.2fx\n",
      vx::kRounds, median_one, median_two, median_two / median_one);
  const vx::Run normal = vx::Play(path, 2, false);
  std::printf("25 frames/s, 2 workers: %u frames in %.3f s, processor %.3f s = %.1f %% of one core\n",
              normal.frames, normal.seconds, normal.cpu_seconds,
              100.0 * normal.cpu_seconds / normal.seconds);
  std::printf("load average (1 min) at the end: %s\n", vx::LoadAverage().c_str());
  return 0;
}
