// vxa play: plays a movie through the player's runtime (read-ahead, decode workers,
// clock, sound tracks) with a display kept in memory: every shown frame is copied
// through the pixel converters into a 32-bit buffer. Sound goes to the null device, a
// named device (--sound) or, with --wav-out, to a WAV file of what the device was given.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "player/codec/pixel_format.h"
#include "player/runtime/movie.h"
#include "player/runtime/playback_clock.h"
#include "player/runtime/time_source.h"
#include "tools/vxa/movie_session.h"
#include "tools/vxa/options.h"
#include "tools/vxa/play_drivers.h"
#include "tools/vxa/play_summary.h"
#include "tools/vxa/subcommands.h"
#include "tools/vxa/wav_writer.h"

namespace vx {
namespace {

// Upper bound, in ClockNow milliseconds, on how long LetSoundPlayOut keeps waiting for the sound
// devices to drain.
constexpr uint64_t kPlayOutLimitMs = 5000;

// Settings taken from the command line. A workers value of 0 means none was given, and
// ParseRequest replaces it. sound starts as the null device's installer.
struct PlayRequest {
  std::string movie;
  bool fast = false;
  bool summary = false;
  uint32_t loops = 1;
  int workers = 0;
  std::string wav_path;
  std::optional<CpuLevel> cpu;
  SoundDriverInstaller sound = InstallNullSound;
};

// What the capture device was given, for the first track that reached it.
struct Capture {
  // Opened by the first CaptureSound call with that track's rate and channel count; RunPlay
  // finishes it after playback.
  WavWriter wav;
  std::string path;
  // The first track that reached the capture device. Bytes from any other track are dropped.
  const SoundTrack* track = nullptr;
  // Set when the WAV file could not be opened. Later writes are then skipped, and RunPlay reports
  // the path as unwritable.
  bool failed = false;
};

// Sink called with the bytes a track gave the capture device. On the first call it records the
// track and opens the WAV file with that track's output rate and channels. After that, only bytes
// from the same track are written, so in a two-track movie the second track never reaches the
// file.
void CaptureSound(void* context, const SoundTrack& track, const uint8_t* bytes, size_t count) {
  Capture& capture = *static_cast<Capture*>(context);
  if (!capture.track) {
    capture.track = &track;
    capture.failed = !capture.wav.Open(capture.path, track.output_rate, track.channels);
  }
  if (capture.track == &track && !capture.failed) capture.wav.Write(bytes, count);
}

// Parses a base-10 count within [low, high]. It rejects empty text and trailing characters: for
// "3x", end points at 'x', so the call fails and *value is left untouched.
bool ParseCount(const std::string& text, uint32_t low, uint32_t high, uint32_t* value) {
  char* end = nullptr;
  const unsigned long parsed = std::strtoul(text.c_str(), &end, 10);
  if (text.empty() || *end != 0 || parsed < low || parsed > high) return false;
  *value = uint32_t(parsed);
  return true;
}

// Fills request from the options and returns false after printing why it failed; RunPlay then
// exits with 2. --wav-out is read before --sound so that the conflict check between the two can
// see it.
bool ParseRequest(const Arguments& arguments, PlayRequest* request) {
  const ParsedOptions options =
      ParseOptions(arguments, {"--fast", "--summary"},
                   {"--loops", "--wav-out", "--workers", "--sound", "--cpu"});
  if (!OptionsUnderstood("play", options)) return false;
  const std::string cpu_error = ParseCpuOption(options, &request->cpu);
  if (!cpu_error.empty()) {
    std::fprintf(stderr, "vxa play: %s\n", cpu_error.c_str());
    return false;
  }
  request->movie = options.movie;
  request->fast = options.flags.count("--fast") != 0;
  request->summary = options.flags.count("--summary") != 0;
  if (auto it = options.values.find("--wav-out"); it != options.values.end())
    request->wav_path = it->second;
  // Scratch value for --workers; --loops is parsed straight into the request.
  uint32_t value = 0;
  if (auto it = options.values.find("--loops"); it != options.values.end()) {
    if (!ParseCount(it->second, 1, 1000000, &request->loops)) {
      std::fprintf(stderr, "vxa play: --loops takes a number from 1\n");
      return false;
    }
  }
  if (auto it = options.values.find("--workers"); it != options.values.end()) {
    if (!ParseCount(it->second, 1, 2, &value)) {
      std::fprintf(stderr, "vxa play: --workers takes 1 or 2\n");
      return false;
    }
    request->workers = int(value);
  }
  if (auto it = options.values.find("--sound"); it != options.values.end()) {
    request->sound = NamedSoundDriver(it->second);
    // An unknown name gives a null installer. --sound is also refused when --wav-out was given,
    // because capture replaces the sound device.
    if (!request->sound || !request->wav_path.empty()) {
      std::fprintf(stderr, "vxa play: --sound takes %s, and not with --wav-out\n",
                   kSoundDriverNames);
      return false;
    }
  }
  // Without --workers, two decode workers are used on a multiprocessor machine and one otherwise.
  if (request->workers == 0) request->workers = ProcessorCount() > 1 ? 2 : 1;
  return true;
}

// The movie argument may carry a byte offset, split off by SplitMovieArgument. With offset 0 the
// movie is opened by path. Otherwise the file is opened and seeked here and handed over as a
// handle, which is stored in *handle so RunPlay can close it after CloseMovie.
Movie* OpenRequested(const PlayRequest& request, FileHandle* handle) {
  std::string path;
  uint64_t offset = 0;
  SplitMovieArgument(request.movie, &path, &offset);
  uint32_t flags = 0;
  if (request.fast) {
    SetRateOverride(0, 0);  // as fast as the frames decode
    flags |= kOpenRateOverride;
  }
  if (offset == 0) return OpenMovie(MovieInput::File(path.c_str()), flags);
  *handle = OpenFileForReading(path.c_str());
  if (*handle == kNoFile || !SeekFile(*handle, offset)) {
    // Gives RunPlay's LastErrorText message a text when the open or seek fails.
    SetLastErrorText("Error opening file.");
    return nullptr;
  }
  return OpenMovie(MovieInput::Handle(*handle), flags | kOpenFileHandle);
}

struct PlayResult {
  uint64_t frames_shown = 0;
  uint64_t frames_skipped = 0;
  bool failed = false;
};

// The player's idle loop with a display in memory.
PlayResult PlayLoops(Movie* movie, uint32_t loops) {
  // Decoded frames are copied into a width × height buffer of 32-bit pixels with a row pitch of
  // width*4, so a 320 × 240 movie uses 307200 bytes.
  PlayResult result;
  const int width = int(movie->display_width), height = int(movie->display_height);
  std::vector<uint8_t> display(size_t(width) * height * 4);
  const CopyTarget target{display.data(), ptrdiff_t(width) * 4, height, width, height, kRgb32};
  uint32_t loops_done = 0;
  // Background decoding is started before the first step so that read-ahead can fill while the
  // loop waits.
  StartBackgroundDecode(movie);
  for (bool more = true; more;) {
    while (MovieWait(movie)) CurrentTimeSource().Sleep(1);
    // more is false only on the last frame of the last loop, and StepMovie is told so. With
    // loops=2, the first time the last frame is reached loops_done is 0, and 0+1<2 keeps going.
    // The second time, 1+1<2 is false and the loop ends.
    const bool last_of_loop = movie->current_frame == movie->frame_count;
    more = !last_of_loop || loops_done + 1 < loops;
    StepResult step;
    // StepMovie is called again until it stops reporting kDecoding.
    while ((step = StepMovie(movie, more, target)) == StepResult::kDecoding) {
    }
    if (step == StepResult::kFailed) {
      result.failed = true;
      break;
    }
    // Each completed step counts as either a skipped or a shown frame.
    ++(step == StepResult::kSkipped ? result.frames_skipped : result.frames_shown);
    // The bool adds 1 only when this step played the last frame of a pass.
    loops_done += last_of_loop;
  }
  MovieWait(movie);  // hands the sound's last partial chunk to the device
  return result;
}

// True when every track has no bytes left in use and has run dry. A movie with zero tracks counts
// as played out at once.
bool SoundPlayedOut(const Movie& movie) {
  for (uint32_t i = 0; i < movie.track_count; ++i) {
    const SoundTrack& track = movie.tracks[i];
    if (track.Used() > 0 || !track.ran_dry.load()) return false;
  }
  return true;
}

// A sound card still holds up to a second of sound after the last frame: the movie
// stays open, its tracks pumped, until every device has run dry (or a few seconds
// passed), so that closing it cuts nothing off.
void LetSoundPlayOut(Movie* movie) {
  // Polls every 10 ms, calling MovieWait to keep the tracks pumped, until the tracks are dry or
  // kPlayOutLimitMs has passed.
  const uint64_t started = ClockNow();
  while (!SoundPlayedOut(*movie) && ClockNow() - started < kPlayOutLimitMs) {
    MovieWait(movie);
    CurrentTimeSource().Sleep(10);
  }
}

}  // namespace

// Exit codes: 2 for a bad command line; 1 when the movie cannot be opened, cannot be read to its
// end, or the WAV cannot be written; 0 otherwise.
int RunPlay(const Arguments& arguments) {
  PlayRequest request;
  if (!ParseRequest(arguments, &request)) return 2;
  // Held for the whole scope of RunPlay, so the requested CPU level covers both decoding and
  // teardown.
  const ForcedCpuLevel forced_level(request.cpu);
  Capture capture;
  capture.path = request.wav_path;
  // With --wav-out, the capture sink is registered and the capture device replaces the requested
  // driver.
  if (!request.wav_path.empty()) SetSoundCaptureSink(CaptureSound, &capture);
  if (!InstallSoundOutput(request.wav_path.empty() ? request.sound : InstallCaptureSound)) {
    std::fprintf(stderr, "vxa play: no sound device; playing without sound\n");
  }
  // Decode workers are started before the movie is opened.
  for (int i = 0; i < request.workers; ++i) StartDecodeWorker(i);
  FileHandle handle = kNoFile;
  Movie* movie = OpenRequested(request, &handle);
  int status = 0;
  if (!movie) {
    std::fprintf(stderr, "vxa play: %s\n", LastErrorText());
    status = 1;
  } else {
    const PlayResult result = PlayLoops(movie, request.loops);
    PlaybackSummary summary;
    GetPlaybackSummary(movie, &summary);
    // The play-out wait is skipped for the null device and for WAV capture, and runs only for a
    // named real driver.
    if (request.sound != InstallNullSound && request.wav_path.empty()) LetSoundPlayOut(movie);
    PrintPlayLine(stdout, summary, result.frames_shown, result.frames_skipped, request.workers);
    if (request.summary) {
      PrintPlaybackSummary(stdout, summary);
      PrintSoundOutput(stdout, *movie);
    }
    CloseMovie(movie);
    if (result.failed) {
      std::fprintf(stderr, "vxa play: the movie could not be read to its end\n");
      status = 1;
    }
  }
  // Teardown runs after CloseMovie: workers stop, the offset handle is closed, and the sink and
  // sound output are cleared before the WAV is finished.
  StopDecodeWorkers();
  if (handle != kNoFile) CloseFile(handle);
  SetSoundCaptureSink(nullptr, nullptr);
  InstallSoundOutput(nullptr);
  if (!request.wav_path.empty()) {
    // When no track ever reached the capture device, for example in a movie without sound, an
    // empty 22050 Hz mono WAV is still written.
    if (!capture.track && !capture.failed)
      capture.failed = !capture.wav.Open(capture.path, 22050, 1);
    if (capture.failed || !capture.wav.Finish()) {
      std::fprintf(stderr, "vxa play: cannot write %s\n", request.wav_path.c_str());
      status = 1;
    }
  }
  return status;
}

}  // namespace vx
