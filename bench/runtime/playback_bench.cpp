// Playback figures of the runtime on a 1024 x 768, 25 frames a second movie with a
// 22,050 Hz stereo track (made with the movie writer, or given on the command line):
// frames per second as fast as possible with one and with two decode workers (the
// pipeline: read, decode, copy through the converter into a 32-bit buffer), and the
// processor time that playing at the movie's own speed takes. The fast runs are
// repeated; their medians and the load average are printed, since other work on the
// machine moves the figures.
//   playback_bench [MOVIE]
#include <dirent.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench/video/bench_blocks.h"
#include "player/codec/pixel_format.h"
#include "player/runtime/movie.h"
#include "player/runtime/time_source.h"
#include "player/encoder/audio_encoder.h"
#include "player/encoder/audio_synth.h"
#include "player/encoder/movie_writer.h"
#include "player/encoder/plane_writer.h"
#include "player/encoder/video_frame_writer.h"

namespace vx {
namespace {

constexpr uint32_t kWidth = 1024, kHeight = 768, kFrames = 125, kKeyEvery = 25;
constexpr int kRounds = 5;
constexpr uint32_t kFramesPerSecond = 25;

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
  const std::vector<int16_t> pcm = SynthesiseMusic(22050, 2, double(kFrames) / kFramesPerSecond, 7);
  AudioTrackEncoder encoder(pcm, 22050, 2, AudioVariant::kRdft);
  MovieWriter writer('i', kWidth, kHeight, kFramesPerSecond, 1);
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

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec + now.tv_nsec / 1e9;
}

// Processor seconds of every other thread of this process, largest first.
std::vector<double> OtherThreadsCpuSeconds() {
  std::vector<double> seconds;
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return seconds;
  const std::string self = std::to_string(syscall(SYS_gettid));
  while (const dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] == '.' || self == entry->d_name) continue;
    std::ifstream stat(std::string("/proc/self/task/") + entry->d_name + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
      if (i >= 14) ticks += std::stod(field);  // user and system time
    }
    seconds.push_back(ticks / double(sysconf(_SC_CLK_TCK)));
  }
  closedir(tasks);
  std::sort(seconds.rbegin(), seconds.rend());
  return seconds;
}

struct Run {
  double seconds = 0, cpu_seconds = 0;
  uint32_t frames = 0;
  // Processor time of the playing thread and of the decode workers: the load of the
  // machine stretches the wall time but hardly these.
  double main_cpu = 0;
  std::vector<double> worker_cpu;

  // The rate this work allows on two otherwise idle cores: no thread can go faster
  // than its own work, and the two cores no faster than half of all of it.
  double IdleTwoCoreRate() const {
    double busiest = main_cpu, total = main_cpu;
    for (double worker : worker_cpu) {
      busiest = std::max(busiest, worker);
      total += worker;
    }
    return frames / std::max(busiest, total / 2);
  }
};

// Plays every frame once, waiting for each frame's time unless `fast`.
Run Play(const std::string& path, int workers, bool fast) {
  for (int i = 0; i < workers; ++i) StartDecodeWorker(i);
  InstallSoundOutput(InstallNullSound);
  if (fast) SetRateOverride(0, 0);
  Run run;
  const auto started = std::chrono::steady_clock::now();
  const double cpu_started = CpuSeconds();
  const double main_started = ThreadCpuSeconds();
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
  run.main_cpu = ThreadCpuSeconds() - main_started;
  const std::vector<double> threads = OtherThreadsCpuSeconds();  // the workers are the busiest
  run.worker_cpu.assign(threads.begin(),
                        threads.begin() + std::min<size_t>(threads.size(), workers));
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
  std::vector<double> one, two, idle_one, idle_two;
  for (int round = 0; round < vx::kRounds; ++round) {
    const vx::Run single = vx::Play(path, 1, true);
    const vx::Run pair = vx::Play(path, 2, true);
    one.push_back(single.frames / single.seconds);
    two.push_back(pair.frames / pair.seconds);
    idle_one.push_back(single.IdleTwoCoreRate());
    idle_two.push_back(pair.IdleTwoCoreRate());
    std::printf("round %d: fast, 1 worker %.1f frames/s, 2 workers %.1f frames/s (%.2fx)\n",
                round + 1, one.back(), two.back(), two.back() / one.back());
    std::printf(
        "  processor per frame: 1 worker: playing %.1f ms, worker %.1f ms; 2 workers: "
        "playing %.1f ms, workers %.1f + %.1f ms\n",
        1000 * single.main_cpu / single.frames, 1000 * single.worker_cpu.at(0) / single.frames,
        1000 * pair.main_cpu / pair.frames, 1000 * pair.worker_cpu.at(0) / pair.frames,
        1000 * pair.worker_cpu.at(1) / pair.frames);
  }
  const double median_one = vx::Median(one), median_two = vx::Median(two);
  std::printf(
      "median of %d: 1 worker %.1f frames/s, 2 workers %.1f frames/s, two workers / one: %.2fx\n",
      vx::kRounds, median_one, median_two, median_two / median_one);
  const double idle_median_one = vx::Median(idle_one), idle_median_two = vx::Median(idle_two);
  std::printf(
      "on two idle cores at best (from processor times): 1 worker %.1f frames/s, "
      "2 workers %.1f frames/s, two workers / one: %.2fx\n",
      idle_median_one, idle_median_two, idle_median_two / idle_median_one);
  const vx::Run normal = vx::Play(path, 2, false);
  std::printf("25 frames/s, 2 workers: %u frames in %.3f s, processor %.3f s = %.1f %% of one core\n",
              normal.frames, normal.seconds, normal.cpu_seconds,
              100.0 * normal.cpu_seconds / normal.seconds);
  // On a busy machine the run takes longer than the movie; its processor time does not.
  std::printf("  processor time per second of movie: %.1f %% of one core\n",
              100.0 * normal.cpu_seconds * vx::kFramesPerSecond / normal.frames);
  std::printf("load average (1 min) at the end: %s\n", vx::LoadAverage().c_str());
  return 0;
}
