// The playback core: an open movie with every buffer it needs in one grouped
// allocation, its read-ahead, sound tracks, clock and statistics. The player drives
// it from its idle loop:
//
//   Movie* movie = OpenMovie(MovieInput::File(path), flags);   // null: LastErrorText()
//   StartBackgroundDecode(movie);
//   for (;;) {
//     while (MovieWait(movie)) idle();
//     FinishBackgroundDecode(movie);                 // the frame decoded meanwhile
//     if (MovieFailed(movie)) break;                 // treated as the end of the movie
//     MovieNext(movie);                              // frame 1 again after the last
//     StartBackgroundDecode(movie);                  // decodes while the copy runs
//     if (CopyMovieFrame(movie, ...) != CopyResult::kSkipped) blit();
//   }
//   CloseMovie(movie);
//
// StepMovie is that loop's body.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "player/codec/frame_buffer_set.h"
#include "player/codec/pixel_format.h"
#include "player/codec/video_decoder.h"
#include "player/runtime/container.h"
#include "player/runtime/movie_source.h"
#include "player/runtime/open_flags.h"
#include "player/runtime/platform.h"
#include "player/runtime/runtime_memory.h"
#include "player/runtime/service_threads.h"
#include "player/sound/sound_track.h"

namespace vx {

constexpr uint32_t kMaxSoundTracks = 16;
constexpr uint32_t kSoundRestartMs = 300000;
constexpr uint32_t kLateResyncMs = 725;
constexpr uint32_t kMaxLateSkips = 3;
constexpr int kStatisticsRingCount = 7;

enum class SkipDecision : uint8_t { kNone, kDecode, kSkip };
enum class CopyResult : uint8_t { kCopied, kCopiedLate, kSkipped };

// Where the movie comes from.
struct MovieInput {
  const char* path = nullptr;
  FileHandle handle = kNoFile;  // with kOpenFileHandle
  const uint8_t* memory = nullptr;  // with kOpenMemory: the whole movie
  static MovieInput File(const char* path) { return {path, kNoFile, nullptr}; }
  static MovieInput Handle(FileHandle handle) { return {nullptr, handle, nullptr}; }
  static MovieInput Memory(const uint8_t* bytes) { return {nullptr, kNoFile, bytes}; }
};

// A caller's byte source (kOpenCustomSource): fills `source` (ops and its own state)
// for the input; false with or without a message when it cannot.
using MovieSourceOpener = bool (*)(MovieSource& source, const MovieInput& input, uint32_t flags);

// Running totals kept per finished frame in the statistics rings, in this order.
enum StatisticsTotal : int {
  kTotalVideo = 0,
  kTotalAudio,
  kTotalBlit,
  kTotalRead,
  kTotalIdleRead,
  kTotalBackgroundRead,
  kTotalCount
};

struct FrameStats {
  uint32_t frame = 0;
  uint32_t rate_numerator = 0, rate_denominator = 0;
  uint32_t target_fill = 0, fill = 0;
  uint64_t data_rate = 0;  // bytes per second over the window
  uint32_t span_ms = 1;    // time of the last frames of the window
  uint32_t window_frames = 0;  // how many finished frames that time covers
  uint64_t totals_ms[kTotalCount] = {};
};

struct PlaybackSummary {
  uint32_t display_width = 0, display_height = 0;
  uint32_t playback_ms = 0;
  uint32_t movie_rate_numerator = 0, movie_rate_denominator = 0;
  uint32_t rate_numerator = 0, rate_denominator = 0;
  uint32_t open_ms = 0;
  uint32_t frame_count = 0, frames_played = 0;
  uint32_t skipped_blits = 0, sound_resyncs = 0;
  uint32_t totals_ms[kTotalCount] = {};
  uint32_t device_speed = 0;  // bytes per second of the file reads
  uint32_t slowest_ms = 0, slowest_frame = 0, second_slowest_ms = 0, second_slowest_frame = 0;
  uint32_t average_data_rate = 0, average_frame_size = 0;
  uint32_t peak_data_rate = 0, peak_frame = 0;  // frame from 1
  uint32_t memory_bytes = 0;
  uint32_t input_memory = 0, input_memory_highest = 0;
};

struct Movie {
  // Picture and playback geometry.
  uint32_t display_width = 0, display_height = 0;
  uint32_t frame_width = 0, frame_height = 0;
  uint32_t frame_count = 0;
  uint32_t current_frame = 0;  // from 1
  uint32_t rate_numerator = 0, rate_denominator = 0;  // playback rate
  uint32_t movie_rate_numerator = 0, movie_rate_denominator = 0;
  uint32_t rounded_rate = 1;  // R
  uint32_t flags = 0;         // merged OpenFlags
  uint32_t header_flags = 0;  // the movie flags as stored
  uint32_t frame_limit_ms = 0;
  uint64_t movie_end = 0;  // size + 8
  uint64_t first_frame_offset = 0;

  // Pictures and the changed-cell maps (the decoder marks maps[marked_map]; the copy
  // reads the other; a chroma job marks chroma_map, merged when the frame is done).
  FrameBufferSet frames;
  void* planes = nullptr;
  ChangedCellMap maps[2];
  ChangedCellMap chroma_map;
  uint32_t map_bytes = 0;
  int marked_map = 0;
  std::unique_ptr<VideoDecoder> decoders[2];  // one per worker

  // The frame being decoded.
  uint8_t* frame_buffer = nullptr;  // largest frame + 1024 for file sources
  uint32_t frame_buffer_size = 0;
  const uint8_t* frame_data = nullptr;
  uint32_t frame_length = 0;
  bool frame_key = false;

  // Tables.
  uint32_t* frame_index = nullptr;
  uint32_t* track_buffer_sizes = nullptr;
  uint32_t* track_formats = nullptr;
  uint32_t* track_identifiers = nullptr;
  uint32_t file_track_count = 0;
  FrameIndexSummary index_summary;

  // Reading.
  MovieSource source;
  bool source_open = false;
  void* read_buffer = nullptr;
  uint32_t read_buffer_size = 0;
  const uint8_t* movie_bytes = nullptr;  // preloaded or in-memory movie bytes
  uint64_t movie_bytes_origin = 0;       // the movie offset of movie_bytes[0]
  uint64_t movie_bytes_end = 0;          // the movie offset past the last byte held
  void* preload_block = nullptr;
  bool preloaded = false;
  bool background_reading = false;

  // Sound.
  SoundTrack* tracks = nullptr;
  int32_t* played_track_of = nullptr;  // per file track: index in `tracks`, or -1
  uint32_t track_count = 0;
  // What the sound thread's pump needs of the player's state.
  std::atomic<uint32_t> pump_frame{0};
  std::atomic<bool> pump_allowed{false};  // once a frame has been played

  // Timing.
  bool run_active = false;
  uint64_t base_time = 0;
  uint64_t base_frame = 0;
  uint64_t pause_elapsed = 0;
  bool paused = false;
  uint32_t late_count = 0;
  bool late_resync = false;
  SkipDecision decision = SkipDecision::kNone;
  bool sound_restart_pending = false;
  bool frame1_read_before = false;
  uint64_t frame1_read_time = 0;

  // Pipeline.
  std::atomic<bool> busy{false};
  bool failed = false;
  bool needs_decode = false;
  bool decode_pending = false;  // decoded or queued, not yet collected
  bool last_copy_skipped = false;
  std::atomic<int> change_level{100};  // of the frame being decoded
  // The frame in the current picture and its change level, for the copy, which may
  // run while the next frame decodes.
  uint32_t picture_frame = 0;
  int picture_change_level = 100;
  uint32_t job_state[2] = {0, 0};

  // Statistics.
  uint64_t frames_played = 0;
  uint64_t skipped_blits = 0;
  uint64_t sound_resyncs = 0;
  std::atomic<uint64_t> video_ms{0};
  std::atomic<uint64_t> audio_ms{0};
  uint64_t blit_ms = 0;
  uint64_t blit_mark = 0;
  bool blit_marked = false;
  uint64_t open_ms = 0;
  uint64_t memory_bytes = 0;
  uint64_t playback_start = 0;
  uint64_t last_finish = 0;
  uint64_t slowest_ms = 0, second_slowest_ms = 0;
  uint32_t slowest_frame = 0, second_slowest_frame = 0;
  uint32_t* rings[kStatisticsRingCount] = {};  // completion time, then the six totals
  uint32_t ring_length = 2;
  uint32_t ring_position = 0;
  uint32_t recorded_frames = 0;  // frame numbers parallel to the rings

  RecursiveMutex io_lock;
  RecursiveMutex sound_lock;
  ServiceNode io_node;
  ServiceNode sound_node;
  GroupedAllocation group;
};

// Settings consumed by the next open that asks for them.
void SetRateOverride(uint32_t numerator, uint32_t denominator);   // kOpenRateOverride
void SetSoundTracks(uint32_t count, const uint32_t* identifiers);  // kOpenTrackList
void SetReadBufferSize(uint32_t bytes);                            // kOpenReadBufferSize
void SetSimulatedReadSpeed(uint32_t bytes_per_second);             // kOpenSimulatedSpeed
void InstallMovieSourceOpener(MovieSourceOpener opener);           // kOpenCustomSource

// The last failure's message (at most 255 characters).
const char* LastErrorText();
void SetLastErrorText(const char* text);

Movie* OpenMovie(const MovieInput& input, uint32_t flags);
void CloseMovie(Movie* movie);

// True while the next frame is not yet due; uses the wait for sound and reading.
bool MovieWait(Movie* movie);
// Advances to the next frame (frame 1 after the last), resyncing the sound first when
// it fell behind.
void MovieNext(Movie* movie);
// Pauses (true) or resumes (false); returns the paused state.
bool MoviePause(Movie* movie, bool pause);
// A source that failed ends the movie: no more decodes, Wait answers false.
bool MovieFailed(const Movie* movie);

void GetFrameStats(const Movie* movie, FrameStats* stats);
void GetPlaybackSummary(const Movie* movie, PlaybackSummary* summary);

// Decode workers (library-wide): worker 0, and worker 1 for a two-worker pipeline.
bool StartDecodeWorker(int index);
void StopDecodeWorkers();
int RunningDecodeWorkers();

// Queues the current frame's decode; true when jobs were queued.
bool StartBackgroundDecode(Movie* movie);
// Collects the decode; false while a job is still in flight.
bool FinishBackgroundDecode(Movie* movie);

// Copies the area (display pixels) of the current picture to `pixels` (pitch negative
// for bottom-up). Copy flags: format code, kCopyShowAlpha, kCopyWhole, kOpenNoSkip,
// kOpenNoInitialFill (no foreground reading).
CopyResult CopyMovieFrame(Movie* movie, uint8_t* pixels, ptrdiff_t pitch, int destination_height,
                          int width, int height, uint32_t copy_flags);
// The converters see the caller's copy flags with the movie's scaling, grayscale and chroma
// order added from its open word, bit for bit.
static_assert(BitsDisjoint({kCopyFormatMask, kCopyShowAlpha, kCopyWhole, kOpenNoSkip,
                            kOpenNoInitialFill, kCopyScalingMask, kCopyGrayscale,
                            kCopyChromaSwapped}));
static_assert(kCopyScalingMask == kOpenScalingMask && kCopyScalingShift == kOpenScalingShift &&
              kCopyGrayscale == kOpenGrayscale && kCopyChromaSwapped == kOpenSwappedChroma);

// Where a step copies its frame (the arguments of CopyMovieFrame).
struct CopyTarget {
  uint8_t* pixels = nullptr;
  ptrdiff_t pitch = 0;
  int destination_height = 0;
  int width = 0, height = 0;
  uint32_t copy_flags = 0;
};

enum class StepResult : uint8_t { kDecoding, kCopied, kCopiedLate, kSkipped, kFailed };

// One frame of the player's loop, once Wait says it is due: collects the frame decoded
// in the background; with `advance` moves on (frame 1 after the last) and starts the
// next decode; copies the collected frame. kDecoding: the decode still runs, step
// again; kFailed: the source failed, which ends the movie. Without `advance` (the last
// frame of the last loop) nothing more is decoded.
StepResult StepMovie(Movie* movie, bool advance, const CopyTarget& target);

// Internal steps shared by the files of the core.
namespace movie_internal {
uint64_t Now();
void StartTimingRun(Movie& movie);
void TakeSkipDecision(Movie& movie, bool no_skip_form, bool* late);
void AccountBlitTime(Movie& movie);
bool SoundPlaying(const Movie& movie);
bool SoundTiming(const Movie& movie);
void PumpSound(Movie& movie);
void SwitchSound(Movie& movie, bool on);
void PauseSound(Movie& movie, bool pause);
bool OpenSoundTracks(Movie& movie, const uint32_t* identifiers, uint32_t count);
void CloseSoundTracks(Movie& movie);
void ReadMovieFrame(Movie& movie, uint32_t n);
void RecordFinishedFrame(Movie& movie);
uint64_t ReadAheadThreshold(const Movie& movie, uint32_t numerator, uint32_t denominator);
void DecodeJob(Movie& movie, int worker, uint32_t mode);
}  // namespace movie_internal

}  // namespace vx
