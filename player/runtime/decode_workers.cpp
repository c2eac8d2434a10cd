// Decode workers: threads fed through request and reply rings of job words. A job word
// is a Movie address (32-byte aligned) with the job kind in its low bits: 6 decodes a
// whole frame, 2 its luma plane, 5 its audio, chroma and alpha (bit 0 names worker 1).
#include <algorithm>
#include <cstring>
#include <mutex>

#include "player/runtime/frame_walker.h"
#include "player/runtime/movie.h"

namespace vx {
namespace {

constexpr int kMaxWorkers = 8;
// Ring counters run freely and only their value modulo 256 picks a slot; since 256 divides 2^32, a
// counter that wraps past 0xFFFFFFFF keeps landing on the right slot.
constexpr uint32_t kRingWords = 256;
constexpr int kSemaphoreMaximum = 16;
constexpr uintptr_t kJobLuma = 2;
constexpr uintptr_t kJobChromaAudio = 5;
constexpr uintptr_t kJobWhole = 6;
constexpr uintptr_t kKindBits = 7;
// job_state[worker] holds this bit plus the worker number from QueueJob until CollectReply sets it
// back to 0.
constexpr uint32_t kJobInFlight = 0x100;
// A job's mode is (job >> 1) & 3: kind 2 gives 1 (luma), kind 5 gives 2 (audio and chroma), kind 6
// gives 3 (both).
constexpr uint32_t kModeLuma = 1;
constexpr uint32_t kModeAudioChroma = 2;

struct WordRing {
  uintptr_t words[kRingWords];
  std::atomic<uint32_t> read{0}, write{0};  // each moved by one thread
  Semaphore* ready = nullptr;
};

struct Worker {
  WordRing requests, replies;
  Thread thread;
  int index = 0;
};

Worker workers[kMaxWorkers];
std::mutex workers_mutex;
std::atomic<uint32_t> running_mask{0};

// Stores the words before publishing the new write count, then releases the semaphore once per
// message, not once per word. Unsigned subtraction keeps the fill test right across wraparound:
// write 3, read 0xFFFFFFFE gives 5 words in use.
bool Post(WordRing& ring, const uintptr_t* words, uint32_t count) {
  const uint32_t write = ring.write.load();
  if (write - ring.read.load() + count > kRingWords) return false;
  for (uint32_t i = 0; i < count; ++i) ring.words[(write + i) % kRingWords] = words[i];
  ring.write.store(write + count);
  return ring.ready->Release();
}

// Does not test for emptiness; a caller first takes a semaphore count, which stands for one posted
// message.
uintptr_t Take(WordRing& ring) { return ring.words[ring.read.fetch_add(1) % kRingWords]; }

void WorkerLoop(void* context) {
  Worker& worker = *static_cast<Worker*>(context);
  for (;;) {
    worker.requests.ready->Wait();
    const uintptr_t job = Take(worker.requests);
    // A zero word is the stop message that StopDecodeWorkers posts.
    if (job == 0) return;
    // The 32-byte alignment keeps the three kind bits clear of the address.
    Movie& movie = *reinterpret_cast<Movie*>(job & ~kKindBits);
    const uint32_t mode = uint32_t(job >> 1) & 3;
    movie_internal::DecodeJob(movie, worker.index, mode);
    // Clearing bits 1 and 2 leaves the address and bit 0. The change level is sent as it stands
    // once this job has raised it.
    const uintptr_t reply[2] = {job & ~uintptr_t(6), uintptr_t(movie.change_level.load())};
    Post(worker.replies, reply, 2);
  }
}

bool WorkerRunning(int index) { return running_mask.load() & (1u << index); }

void QueueJob(Movie& movie, int worker, uintptr_t kind) {
  const uintptr_t job = reinterpret_cast<uintptr_t>(&movie) | kind;
  // The job is marked in flight before it is posted, so the state is set before the worker can
  // reply.
  movie.job_state[worker] = kJobInFlight | uint32_t(worker);
  Post(workers[worker].requests, &job, 1);
}

// Waits for the worker's reply (or only looks, without `wait`); true once it came.
bool CollectReply(Movie& movie, int worker, bool wait) {
  WordRing& replies = workers[worker].replies;
  if (wait) {
    replies.ready->Wait();
  } else if (!replies.ready->TryWait()) {
    return false;
  }
  // A reply is two words under one semaphore count; both are consumed and dropped.
  Take(replies);
  Take(replies);
  movie.job_state[worker] = 0;
  return true;
}

void MergeMarks(const Movie& movie, ChangedCellMap& into, const ChangedCellMap& from) {
  for (uint32_t i = 0; i < movie.map_bytes; ++i) into.cells[i] |= from.cells[i];
}

// Hands the finished frame's marks to the copy. When the last copy was skipped, the
// marks it left unshown are added: the copy may already overlap the next decode, so
// they cannot wait in the map that decode marks.
void SwapChangedCellMaps(Movie& movie) {
  MergeMarks(movie, movie.maps[movie.marked_map], movie.chroma_map);
  movie.marked_map = 1 - movie.marked_map;
  if (movie.last_copy_skipped) {
    // After the flip, maps[1 - marked_map] is the finished map. It gains the marks in the other
    // map, which the skipped copy never showed, before the next start clears that map.
    MergeMarks(movie, movie.maps[1 - movie.marked_map], movie.maps[movie.marked_map]);
  }
}

void KeepLargerChangeLevel(Movie& movie, int level) {
  int current = movie.change_level.load();
  // On failure compare_exchange_weak reloads current. The loop ends once the stored level is at
  // least `level`, so the split jobs leave the larger of their levels.
  while (level > current && !movie.change_level.compare_exchange_weak(current, level)) {
  }
}

void DecodeAudio(Movie& movie, FrameWalker& walker) {
  AudioPacket packet;
  while (walker.NextPacket(&packet)) {
    const int32_t played = movie.played_track_of[packet.track];
    // A negative entry means the file track is not played; empty packets are skipped.
    if (played < 0 || packet.size == 0) continue;
    SoundTrack& track = movie.tracks[played];
    DecodeAudioPacket(*track.decoder, packet.data, packet.size, track);
  }
}

void DecodeVideo(Movie& movie, FrameWalker& walker, int worker, uint32_t mode) {
  if (movie.frames.picture_count == 0) return;
  bool luma = mode & kModeLuma, chroma = mode & kModeAudioChroma;
  // With two workers, kind 5 still decodes the audio but returns here, while the kind 2 job
  // decodes luma and chroma together.
  if (movie.flags & kOpenOlderBitstream) {
    // The older bitstream is never split: the luma job takes the whole picture.
    if (!luma) return;
    chroma = true;
  }
  uint32_t flags = movie.flags | kDecodeKeepCurrentPicture;
  if (!luma) flags |= kDecodeSkipLuma;
  if (!chroma) flags = (flags | kDecodeSkipChroma) & ~kDecodeAlpha;
  // The luma decode gets maps[marked_map] and a chroma-only decode gets chroma_map, so the split
  // jobs are handed different maps.
  const ChangedCellMap map = luma ? movie.maps[movie.marked_map] : movie.chroma_map;
  const int level = movie.decoders[worker]->DecodeFrame(movie.frames, map, walker.video(),
                                                        walker.video_size(), flags, movie.header_flags);
  KeepLargerChangeLevel(movie, level);
}

}  // namespace

bool StartDecodeWorker(int index) {
  std::lock_guard<std::mutex> guard(workers_mutex);
  if (index < 0 || index >= kMaxWorkers || WorkerRunning(index)) return false;
  Worker& worker = workers[index];
  worker.index = index;
  // The semaphores exist before the thread starts, because WorkerLoop waits on requests.ready at
  // once.
  worker.requests.ready = new Semaphore(0, kSemaphoreMaximum);
  worker.replies.ready = new Semaphore(0, kSemaphoreMaximum);
  for (WordRing* ring : {&worker.requests, &worker.replies}) {
    ring->read.store(0);
    ring->write.store(0);
  }
  BeginFineTimer();
  if (!worker.thread.Start(WorkerLoop, &worker, ThreadPriority::kNormal)) {
    EndFineTimer();
    delete worker.requests.ready;
    delete worker.replies.ready;
    return false;
  }
  running_mask.fetch_or(1u << index);
  return true;
}

void StopDecodeWorkers() {
  std::lock_guard<std::mutex> guard(workers_mutex);
  for (int index = 0; index < kMaxWorkers; ++index) {
    if (!WorkerRunning(index)) continue;
    Worker& worker = workers[index];
    const uintptr_t stop = 0;
    Post(worker.requests, &stop, 1);
    // Join comes before the semaphores are deleted, since the thread waits on them until it reads
    // the stop word.
    worker.thread.Join();
    delete worker.requests.ready;
    delete worker.replies.ready;
    EndFineTimer();
    running_mask.fetch_and(~(1u << index));
  }
}

int RunningDecodeWorkers() {
  const uint32_t mask = running_mask.load();
  // Only workers 0 and 1 count, and worker 1 alone counts as none: mask 0b10 gives 0, 0b01 gives
  // 1, 0b11 gives 2.
  return !(mask & 1) ? 0 : (mask & 2) ? 2 : 1;
}

namespace movie_internal {

void DecodeJob(Movie& movie, int worker, uint32_t mode) {
  const uint64_t started = Now();
  // Each job walks the frame with a walker of its own, so two workers never share walker state.
  FrameWalker walker(movie.frame_data, movie.frame_length, movie.file_track_count);
  if (mode & kModeAudioChroma) DecodeAudio(movie, walker);
  const uint64_t audio_done = Now();
  movie.audio_ms.fetch_add(audio_done - started);
  DecodeVideo(movie, walker, worker, mode);
  movie.video_ms.fetch_add(Now() - audio_done);
}

}  // namespace movie_internal

using namespace movie_internal;

bool StartBackgroundDecode(Movie* movie) {
  // Refused while either job is in flight or no decode is needed.
  if (!movie || movie->job_state[0] || movie->job_state[1] || !movie->needs_decode) return false;
  if (MovieFailed(movie)) {
    movie->failed = true;
    return false;
  }
  movie->busy.store(true);
  AccountBlitTime(*movie);
  if (movie->sound_restart_pending) {
    movie->sound_restart_pending = false;
    SwitchSound(*movie, false);
    SwitchSound(*movie, true);
    StartTimingRun(*movie);
  }
  if (movie->paused) StartTimingRun(*movie);
  movie->decision = SkipDecision::kNone;
  movie->change_level.store(0);
  // The maps are cleared before any job is queued, so a worker never finds marks from the previous
  // frame.
  std::memset(movie->maps[movie->marked_map].cells, 0, movie->map_bytes);
  std::memset(movie->chroma_map.cells, 0, movie->map_bytes);
  movie->needs_decode = false;
  movie->decode_pending = true;
  switch (RunningDecodeWorkers()) {
    case 2:
      QueueJob(*movie, 0, kJobLuma);
      QueueJob(*movie, 1, kJobChromaAudio);
      break;
    case 1:
      QueueJob(*movie, 0, kJobWhole);
      break;
    default:
      // Here job_state stays 0 and decode_pending stays set, so the next FinishBackgroundDecode
      // completes without waiting.
      DecodeJob(*movie, 0, kModeLuma | kModeAudioChroma);  // no workers: decode here
  }
  movie->busy.store(false);
  return true;
}

bool FinishBackgroundDecode(Movie* movie) {
  if (!movie || !movie->decode_pending) return true;
  bool waited = false;
  // Only the first in-flight worker is waited for; a second one is merely polled. If it is not
  // done, false is returned, and the next call waits for it.
  for (int worker = 0; worker < 2; ++worker) {
    if (!(movie->job_state[worker] & kJobInFlight)) continue;
    CollectReply(*movie, worker, !waited);
    waited = true;
  }
  if (movie->job_state[0] || movie->job_state[1]) return false;
  movie->decode_pending = false;
  // With two pictures, toggling makes the picture just decoded the current one.
  if (movie->frames.picture_count == 2) movie->frames.current_picture ^= 1;
  SwapChangedCellMaps(*movie);
  movie->picture_frame = movie->current_frame;
  movie->picture_change_level = movie->change_level.load();
  RecordFinishedFrame(*movie);
  return true;
}

}  // namespace vx
