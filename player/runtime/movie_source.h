// The byte source a movie is read through: a record with a table of seven operations,
// so that the playback core reads a file, a region of an open file or a caller's own
// reader alike. The built-in file reader keeps a ring filled ahead of playback in
// 128 KB chunks that sit on 128 KB boundaries of the movie.
#pragma once

#include <atomic>
#include <cstdint>

#include "player/runtime/platform.h"

namespace vx {

constexpr uint32_t kReadChunk = 128 * 1024;
constexpr uint32_t kRingAlignment = 4096;

// Suspend/resume requests.
constexpr uint32_t kSourceSuspend = 1;
constexpr uint32_t kSourceResume = 2;
constexpr uint32_t kSourceActNow = 0x80000000u;

struct MovieSource;

struct MovieSourceOps {
  // Synchronous read at `offset` (-1: where the last read ended); a short read sets
  // the error flag.
  void (*read_at)(MovieSource& source, int64_t offset, void* destination, uint32_t bytes);
  // Delivers a frame's bytes; returns the bytes delivered.
  uint32_t (*read_frame)(MovieSource& source, uint32_t frame, uint64_t offset, void* destination,
                         uint32_t bytes);
  // The read-buffer size granted for a request.
  uint32_t (*buffer_size)(MovieSource& source, uint32_t requested);
  // Sets up the read-ahead in `buffer`; reads nothing yet.
  void (*start)(MovieSource& source, void* buffer, uint32_t size, uint64_t end, uint32_t speed);
  // At most one chunk ahead: bytes read, 0 with nothing to do, -1 when the lock was busy.
  int32_t (*fill_step)(MovieSource& source);
  void (*close)(MovieSource& source);
  // kSourceSuspend / kSourceResume, optionally with kSourceActNow; returns the
  // suspended state.
  bool (*suspend_resume)(MovieSource& source, uint32_t request);
};

// Installed by the playback core: the movie's I/O lock and whether the movie is inside
// one of its playback operations (which makes a chunk read count as background time).
struct MovieSourceHooks {
  void* context = nullptr;
  void (*lock)(void* context) = nullptr;
  bool (*try_lock)(void* context) = nullptr;
  void (*unlock)(void* context) = nullptr;
  void (*yield)(void* context) = nullptr;
  const std::atomic<bool>* movie_busy = nullptr;
};

struct MovieSource {
  const MovieSourceOps* ops = nullptr;
  MovieSourceHooks hooks;
  void* reader = nullptr;  // a caller's reader keeps its own state here

  FileHandle file = kNoFile;
  bool caller_handle = false;  // the caller's handle: never closed here
  uint64_t base_offset = 0;

  std::atomic<bool> error{false};
  std::atomic<bool> suspended{false};
  std::atomic<bool> chunk_busy{false};

  uint64_t file_position = 0;     // next byte to read from the file (movie offset)
  uint64_t logical_position = 0;  // next byte the player consumes
  uint64_t end = 0;               // movie size + 8

  uint8_t* ring = nullptr;  // aligned to 4096
  uint32_t ring_size = 0;   // whole chunks
  uint32_t write_offset = 0;
  uint32_t read_offset = 0;
  std::atomic<uint32_t> fill{0};
  std::atomic<uint32_t> free{0};
  std::atomic<uint32_t> highest_fill{0};
  std::atomic<uint32_t> target_fill{0};

  uint32_t speed = 0;  // simulated bytes per second, 0 = off
  int64_t speed_debt_ms = 0;

  std::atomic<uint64_t> file_read_ms{0};
  std::atomic<uint64_t> read_frame_ms{0};
  std::atomic<uint64_t> idle_read_ms{0};
  std::atomic<uint64_t> background_read_ms{0};
  std::atomic<uint64_t> bytes_read{0};

  bool failed() const { return error.load(std::memory_order_acquire); }
};

// Opens the built-in file reader on a path, or with `handle_given` on the caller's
// handle (its position becomes the movie's first byte). False when the file cannot
// be opened.
bool OpenFileSource(MovieSource& source, const char* path, FileHandle handle, bool handle_given);

// The grant for a read-buffer request: whole chunks plus 4096 bytes for the alignment,
// at least two chunks.
uint32_t GrantedBufferSize(uint32_t requested);

}  // namespace vx
