// Opening and closing a movie: the byte source, the header and tables, the grouped
// allocation, pictures, read-ahead or preload, frame 1, sound and the service threads.
#include <algorithm>
#include <cstring>
#include <new>

#include "player/runtime/frame_copy.h"
#include "player/runtime/movie.h"
#include "player/runtime/movie_settings.h"
#include "player/runtime/playback_clock.h"
#include "player/runtime/runtime_memory.h"

namespace vx {
namespace {

using movie_internal::Now;

// Builds a Movie from a path, a handle, a caller's reader or bytes in memory, and tears it down
// again. OpenMovie places the Movie in runtime memory and runs OpenSteps. OpenSteps obtains the
// byte source, checks the header, merges flags and rate, and registers every table in one grouped
// allocation. It then reads the tables, lays out the pictures, sets up read-ahead or a preload,
// reads frame 1, opens sound and joins the service threads. Any failure sets the last-error text
// and hands the half-built movie to FreeMovie. memory_bytes grows with each allocation as it is
// made.
constexpr uint32_t kFrameBufferSlack = 1024;
constexpr uint32_t kPreloadSlack = 1032;
constexpr uint32_t kFrameLimitBase = 2000;
constexpr uint32_t kCellSize = 16;

// The I/O lock as the byte source sees it.
void LockIo(void* context) { static_cast<Movie*>(context)->io_lock.Lock(); }
// The context is the Movie that ObtainSource installs in the source hooks, so the source locks the
// same io_lock the I/O service node uses; the try form lets fill_step back off and return -1
// instead of waiting.
bool TryLockIo(void* context) { return static_cast<Movie*>(context)->io_lock.TryLock(); }
void UnlockIo(void* context) { static_cast<Movie*>(context)->io_lock.Unlock(); }
void YieldProcessor(void*) { CurrentTimeSource().Sleep(0); }

// Reads from whichever source the movie has; false after a read error.
bool ReadMovieBytes(Movie& movie, const uint8_t* memory, uint64_t offset, void* destination,
                    uint32_t bytes) {
  // With bytes in memory the offset counts from the start of the caller's block and this path
  // always returns true; otherwise the source's error flag decides the result.
  if (memory) {
    std::memcpy(destination, memory + offset, bytes);
    return true;
  }
  movie.source.ops->read_at(movie.source, int64_t(offset), destination, bytes);
  return !movie.source.failed();
}

// Frames per second rounded to the nearest whole number: 30000/1001 gives (30000 + 500) / 1001 =
// 30. A zero denominator gives 1, and a result of 0 is raised to 1.
uint32_t RoundedRate(uint32_t numerator, uint32_t denominator) {
  if (denominator == 0) return 1;
  const uint64_t rate = (uint64_t(numerator) + denominator / 2) / denominator;
  return uint32_t(std::clamp<uint64_t>(rate, 1, UINT32_MAX));
}

// Rounds up to a multiple of 8: 959 becomes 960, 1080 stays 1080.
uint32_t Align8(uint32_t value) { return (value + 7) & ~7u; }

bool ObtainSource(Movie& movie, const MovieInput& input, uint32_t flags,
                  const PendingOpenSettings& settings) {
  // The hooks go in before the open, so the source can take io_lock and see the busy flag from its
  // first call.
  movie.source.hooks = {&movie, LockIo, TryLockIo, UnlockIo, YieldProcessor, &movie.busy};
  bool opened;
  // A custom-source flag with no installed opener falls back to the built-in file reader.
  if (flags & kOpenCustomSource && settings.source_opener) {
    opened = settings.source_opener(movie.source, input, flags);
  } else {
    opened = OpenFileSource(movie.source, input.path, input.handle, flags & kOpenFileHandle);
  }
  if (!opened) {
    // An opener's own message is kept; the generic text is set only when none was left.
    if (LastErrorText()[0] == '\0') SetLastErrorText("Error opening file.");
    return false;
  }
  // From here FreeMovie closes the source, and RegisterWithServiceThreads may add read-ahead for
  // it.
  movie.source_open = true;
  return true;
}

// The merged flags: the movie's grayscale bit, alpha only when the movie has it, the
// scaling mode from the open flags or else the movie, and the version bits.
uint32_t MergeFlags(uint32_t flags, const MovieHeader& header) {
  // The top four bits of the open flags are cleared before the version bits from the magic are
  // added.
  uint32_t merged = (flags | (header.flags & kMovieGrayscale)) & 0x0FFFFFFFu;
  if (!(header.flags & kMovieHasAlpha)) merged &= ~kOpenAlpha;
  uint32_t mode = flags & kOpenScalingMask;
  if (mode == 0) mode = header.flags & kMovieScalingMask;
  if (mode == kOpenScalingMask) mode = 0;  // mode 7: no scaling
  return merged | mode | VersionOpenFlags(MovieVersionLetter(header.magic));
}

// movie_rate keeps the file's rate; rate is what playback uses, replaced only when the flag and a
// pending override are both present. Example at 30000/1001: rounded_rate is 30 and frame_limit_ms
// is 2000 * 1001 / 30000 = 66, two frame periods. If the playback rate has a zero part,
// rounded_rate comes from the header and the limit stays 2000.
void TakeRate(Movie& movie, const MovieHeader& header, const PendingOpenSettings& settings) {
  movie.movie_rate_numerator = header.rate_numerator;
  movie.movie_rate_denominator = header.rate_denominator;
  movie.rate_numerator = header.rate_numerator;
  movie.rate_denominator = header.rate_denominator;
  if (movie.flags & kOpenRateOverride && settings.rate_set) {
    movie.rate_numerator = settings.rate_numerator;
    movie.rate_denominator = settings.rate_denominator;
  }
  const bool playback_rate_whole = movie.rate_numerator != 0 && movie.rate_denominator != 0;
  movie.rounded_rate = playback_rate_whole
                           ? RoundedRate(movie.rate_numerator, movie.rate_denominator)
                           : RoundedRate(header.rate_numerator, header.rate_denominator);
  movie.frame_limit_ms =
      playback_rate_whole
          ? uint32_t(std::min<uint64_t>(
                uint64_t(kFrameLimitBase) * movie.rate_denominator / movie.rate_numerator,
                UINT32_MAX))
          : kFrameLimitBase;
}

// Every table is registered with its size, then one Allocate obtains them together; FreeMovie
// releases the block through group.block().
bool AllocateGroup(Movie& movie, const MovieHeader& header, uint32_t requested_tracks) {
  GroupedAllocation& group = movie.group;
  // One ring slot per frame of a second at the rounded rate, with at least 2 slots of 4 bytes
  // each; the statistics look back across these slots.
  movie.ring_length = std::max<uint32_t>(movie.rounded_rate, 2);
  for (uint32_t*& ring : movie.rings) {
    group.Register(reinterpret_cast<void**>(&ring), size_t(movie.ring_length) * 4);
  }
  group.Register(reinterpret_cast<void**>(&movie.tracks),
                 sizeof(SoundTrack) * std::max<uint32_t>(requested_tracks, 1));
  group.Register(reinterpret_cast<void**>(&movie.played_track_of),
                 size_t(std::max<uint32_t>(header.audio_track_count, 1)) * 4);
  // One map cell covers 16 pixels, and the row stride in cells is rounded up to 16. Example: width
  // 1920 gives 120 cells and stride 128; display height 1080 gives 68 rows, so each map takes 68 *
  // 128 + 16 = 8720 bytes.
  const uint32_t stride = ((movie.frame_width + kCellSize - 1) / kCellSize + 15) & ~15u;
  movie.map_bytes = (movie.display_height + kCellSize - 1) / kCellSize * stride + 16;
  for (ChangedCellMap* map : {&movie.maps[0], &movie.maps[1], &movie.chroma_map}) {
    map->stride = int32_t(stride);
    group.Register(reinterpret_cast<void**>(&map->cells), movie.map_bytes);
  }
  const size_t track_bytes = size_t(header.audio_track_count) * 4;
  group.Register(reinterpret_cast<void**>(&movie.track_buffer_sizes), track_bytes);
  group.Register(reinterpret_cast<void**>(&movie.track_formats), track_bytes);
  group.Register(reinterpret_cast<void**>(&movie.track_identifiers), track_bytes);
  // The frame index holds index_capacity + 1 entries of 4 bytes.
  group.Register(reinterpret_cast<void**>(&movie.frame_index),
                 (size_t(header.index_capacity) + 1) * 4);
  if (!group.Allocate()) return false;
  movie.memory_bytes += group.total();
  return true;
}

// The tables follow the header: three arrays of one 32-bit word per audio track, then the frame
// index. With 2 tracks the arrays start at kMovieHeaderSize, +8 and +16, and the index at +24.
bool ReadTables(Movie& movie, const uint8_t* memory, const MovieHeader& header) {
  const uint32_t count = header.audio_track_count;
  uint64_t offset = kMovieHeaderSize;
  for (uint32_t* table : {movie.track_buffer_sizes, movie.track_formats, movie.track_identifiers}) {
    if (!ReadMovieBytes(movie, memory, offset, table, count * 4)) return false;
    offset += uint64_t(count) * 4;
  }
  return ReadMovieBytes(movie, memory, offset, movie.frame_index,
                        (header.index_capacity + 1) * 4);
}

bool LayOutPictures(Movie& movie) {
  FrameBufferSet& frames = movie.frames;
  // With one picture a worker would decode frame n + 1 into the picture being shown.
  frames.picture_count = movie.frame_count > 1 ? 2 : 1;
  // Plane sizes are padded to multiples of 8, and chroma is half size rounded up. Example 1918 x
  // 1080: luma is 1920 x 1080, chroma 960 x 544.
  frames.luma_width = Align8(movie.frame_width);
  frames.luma_height = Align8(movie.frame_height);
  frames.chroma_width = Align8((movie.frame_width + 1) / 2);
  frames.chroma_height = Align8((movie.frame_height + 1) / 2);
  const bool alpha = movie.flags & kOpenAlpha;
  const size_t luma = size_t(frames.luma_width) * frames.luma_height;
  const size_t chroma = size_t(frames.chroma_width) * frames.chroma_height;
  // A picture is luma plus two chroma planes, with a second luma-sized plane for alpha: 2,073,600
  // + 2 * 522,240 = 3,118,080 bytes in the example. All pictures share one zeroed block.
  const size_t picture = luma * (alpha ? 2 : 1) + 2 * chroma;
  movie.planes = RuntimeAllocate(picture * frames.picture_count);
  if (!movie.planes) return false;
  std::memset(movie.planes, 0, picture * frames.picture_count);
  movie.memory_bytes += picture * frames.picture_count;
  uint8_t* next = static_cast<uint8_t*>(movie.planes);
  // Planes are carved in the order luma, first chroma, second chroma, alpha, picture after
  // picture, each with its row pitch.
  for (uint32_t p = 0; p < frames.picture_count; ++p) {
    PlaneSlot* planes = frames.pictures[p].planes;
    planes[kLumaPlane] = {1, next, int32_t(frames.luma_width)};
    next += luma;
    planes[kFirstChromaPlane] = {1, next, int32_t(frames.chroma_width)};
    next += chroma;
    planes[kSecondChromaPlane] = {1, next, int32_t(frames.chroma_width)};
    next += chroma;
    if (alpha) {
      planes[kAlphaPlane] = {1, next, int32_t(frames.luma_width)};
      next += luma;
    }
  }
  const BundleSizes sizes = ComputeBundleSizes(frames.luma_width);
  // Every decoder slot gets a decoder sized from the padded luma width.
  for (auto& decoder : movie.decoders) decoder = std::make_unique<VideoDecoder>(sizes);
  return true;
}

// Reads everything from the first frame to the end; the byte source is then closed.
bool Preload(Movie& movie) {
  // The preload covers first_frame_offset up to movie_end and allocates kPreloadSlack bytes past
  // that.
  const uint64_t bytes = movie.movie_end - movie.first_frame_offset;
  movie.preload_block = RuntimeAllocate(size_t(bytes) + kPreloadSlack);
  if (!movie.preload_block) return false;
  movie.memory_bytes += bytes + kPreloadSlack;
  movie.source.ops->read_at(movie.source, int64_t(movie.first_frame_offset), movie.preload_block,
                            uint32_t(bytes));
  movie.movie_bytes = static_cast<const uint8_t*>(movie.preload_block);
  // The byte at movie offset o sits at movie_bytes[o - movie_bytes_origin].
  movie.movie_bytes_origin = movie.first_frame_offset;
  movie.movie_bytes_end = movie.source.file_position;  // less than the end after a short read
  movie.preloaded = true;
  movie.flags |= kOpenPreload;
  // The source is closed at once. With source_open false, FreeMovie does not close it again and
  // RegisterWithServiceThreads adds no read-ahead.
  movie.source.ops->close(movie.source);
  movie.source_open = false;
  return true;
}

bool SetUpReading(Movie& movie, const MovieHeader& header, const PendingOpenSettings& settings) {
  const uint64_t movie_size = movie.movie_end;
  // The request is the set read-buffer size when the flag asks for it, else the index's peak data
  // rate capped to 32 bits; the source decides the grant.
  const uint32_t request = movie.flags & kOpenReadBufferSize
                               ? settings.read_buffer_size
                               : uint32_t(std::min<uint64_t>(movie.index_summary.peak_data_rate,
                                                             UINT32_MAX));
  const uint32_t granted = movie.source.ops->buffer_size(movie.source, request);
  // Preloads when asked, or when the grant reaches 90% of the movie: a 10,000,000-byte movie with
  // a 9,000,000-byte grant gives 90,000,000 >= 90,000,000.
  if (movie.flags & kOpenPreload || uint64_t(granted) * 10 >= movie_size * 9) return Preload(movie);
  movie.read_buffer = RuntimeAllocate(granted);
  // The frame buffer holds the largest frame plus kFrameBufferSlack.
  movie.frame_buffer_size = header.largest_frame + kFrameBufferSlack;
  movie.frame_buffer = static_cast<uint8_t*>(RuntimeAllocate(movie.frame_buffer_size));
  // If either allocation fails, the open reports out of memory and whatever was obtained is left
  // for FreeMovie.
  if (!movie.read_buffer || !movie.frame_buffer) return false;
  movie.read_buffer_size = granted;
  movie.memory_bytes += uint64_t(granted) + movie.frame_buffer_size;
  const uint32_t speed = movie.flags & kOpenSimulatedSpeed ? settings.simulated_speed : 0;
  // start only sets up the ring; the first bytes come from the fill loop at the end of OpenSteps
  // or from IoWork.
  movie.source.ops->start(movie.source, movie.read_buffer, granted, movie.movie_end, speed);
  return true;
}

// Priority of the read-ahead node, 0 when the source failed or is suspended. Below half of the
// target fill it returns ~percent, higher the emptier the ring: fill 19 of target 99 is 20% and
// gives 0xFFFFFFEB. From half full it returns 0x80000000 minus the tick of the last step, or 0 if
// a step already ran this tick. The +1 terms keep a zero target from dividing by zero.
uint32_t IoPriority(ServiceNode& node, uint32_t tick) {
  Movie& movie = *static_cast<Movie*>(node.client);
  const MovieSource& source = movie.source;
  if (source.failed() || source.suspended) return 0;
  const uint64_t fill = source.fill.load(), target = source.target_fill.load();
  const uint32_t percent = uint32_t((fill + 1) * 100 / (target + 1));
  if (percent < 50) return ~percent;
  const uint32_t last = node.last_tick.load();
  return last != tick ? 0x80000000u - last : 0;
}

void IoWork(ServiceNode& node, uint32_t tick) {
  Movie& movie = *static_cast<Movie*>(node.client);
  // One fill step per call; storing the tick makes the priority 0 again until the next tick once
  // the ring is half full.
  movie.source.ops->fill_step(movie.source);
  node.last_tick.store(tick);
}

// Returns 1 until the node has worked this tick, then 0.
uint32_t SoundPriority(ServiceNode& node, uint32_t tick) { return node.last_tick.load() != tick; }

void SoundWork(ServiceNode& node, uint32_t tick) {
  movie_internal::PumpSound(*static_cast<Movie*>(node.client));
  node.last_tick.store(tick);
}

bool RegisterWithServiceThreads(Movie& movie) {
  // Each node carries the movie as its client and the lock of its own side.
  movie.sound_node.client = movie.io_node.client = &movie;
  movie.sound_node.mutex = &movie.sound_lock;
  movie.sound_node.priority = SoundPriority;
  movie.sound_node.work = SoundWork;
  movie.io_node.mutex = &movie.io_lock;
  movie.io_node.priority = IoPriority;
  movie.io_node.work = IoWork;
  // The sound node joins only when a track opened; FreeMovie applies the same track_count test.
  if (movie.track_count > 0 &&
      !RegisterServiceNode(&sound_service_thread, kSoundServiceRate, &movie.sound_node)) {
    return false;
  }
  // A movie in memory or preloaded has no byte source left to read ahead.
  if (movie.flags & kOpenForegroundOnly || movie.preloaded || !movie.source_open) return true;
  // background_reading records the registration, so FreeMovie unregisters the I/O node only when
  // it joined.
  movie.background_reading =
      RegisterServiceNode(&io_service_thread, kIoServiceRate, &movie.io_node);
  return movie.background_reading;
}

void FreeMovie(Movie* movie) {
  // Service nodes leave first, so no service thread steps the source or pumps sound while tracks,
  // source and buffers are released.
  if (movie->background_reading) UnregisterServiceNode(&io_service_thread, &movie->io_node);
  if (movie->track_count > 0) UnregisterServiceNode(&sound_service_thread, &movie->sound_node);
  movie_internal::CloseSoundTracks(*movie);
  if (movie->source_open) movie->source.ops->close(movie->source);
  RuntimeFree(movie->read_buffer);
  RuntimeFree(movie->frame_buffer);
  RuntimeFree(movie->preload_block);
  RuntimeFree(movie->planes);
  RuntimeFree(movie->group.block());
  // The storage came from RuntimeAllocate with placement new in OpenMovie, so the destructor runs
  // explicitly before the free.
  movie->~Movie();
  RuntimeFree(movie);
}

// Steps 3 on of the open; false with the message set.
bool OpenSteps(Movie& movie, const MovieInput& input, const PendingOpenSettings& settings) {
  // memory stays null unless kOpenMemory is set, and then every read below goes through the byte
  // source.
  const uint8_t* memory = movie.flags & kOpenMemory ? input.memory : nullptr;
  uint8_t header_bytes[kMovieHeaderSize];
  if (memory == nullptr && !ObtainSource(movie, input, movie.flags, settings)) return false;
  // A failed read and a header without a known version letter both report kNotVexa; the header is
  // parsed again once the magic has passed.
  if (!ReadMovieBytes(movie, memory, 0, header_bytes, kMovieHeaderSize) ||
      MovieVersionLetter(ParseMovieHeader(header_bytes).magic) == 0) {
    SetLastErrorText(ContainerErrorText(ContainerError::kNotVexa));
    return false;
  }
  const MovieHeader header = ParseMovieHeader(header_bytes);
  if (ContainerError error = CheckMovieHeader(header); error != ContainerError::kNone) {
    SetLastErrorText(ContainerErrorText(error));
    return false;
  }
  movie.flags = MergeFlags(movie.flags, header);
  movie.header_flags = header.flags;
  movie.frame_width = header.width;
  movie.frame_height = header.height;
  const uint32_t scaling = (movie.flags & kOpenScalingMask) >> kOpenScalingShift;
  const DisplaySize display = ScaledDisplaySize(header.width, header.height, scaling);
  movie.display_width = display.width;
  movie.display_height = display.height;
  movie.frame_count = header.frame_count;
  movie.file_track_count = header.audio_track_count;
  // movie_end is the header's size field plus 8, matching the source's end.
  movie.movie_end = uint64_t(header.size) + 8;
  TakeRate(movie, header, settings);
  if (!AllocateGroup(movie, header, settings.track_count)) {
    SetLastErrorText(ContainerErrorText(ContainerError::kOutOfMemory));
    return false;
  }
  if (!ReadTables(movie, memory, header)) {
    SetLastErrorText(ContainerErrorText(ContainerError::kReadError));
    return false;
  }
  if (!SummarizeFrameIndex(movie.frame_index, header.frame_count, header.rate_numerator,
                           header.rate_denominator, &movie.index_summary)) {
    SetLastErrorText(ContainerErrorText(ContainerError::kBadFrameSizes));
    return false;
  }
  // The low bit of an index entry is masked off to get the offset.
  movie.first_frame_offset = movie.frame_index[0] & ~1u;
  // kOpenNoVideo skips the pictures. Layout and reading setup both run before either result is
  // checked, and a failure in either reports out of memory.
  const bool laid_out = movie.flags & kOpenNoVideo || LayOutPictures(movie);
  // Bytes in memory serve as the movie directly, with no read buffer.
  if (memory) {
    movie.movie_bytes = memory;
    movie.movie_bytes_end = movie.movie_end;
  }
  const bool reading = memory || SetUpReading(movie, header, settings);
  if (!laid_out || !reading) {
    SetLastErrorText(ContainerErrorText(ContainerError::kOutOfMemory));
    return false;
  }
  // Frame 1 is read before sound opens and before the service threads can reach the movie.
  movie_internal::ReadMovieFrame(movie, 1);
  if (!movie_internal::OpenSoundTracks(movie, settings.track_identifiers, settings.track_count) ||
      !RegisterWithServiceThreads(movie)) {
    SetLastErrorText(ContainerErrorText(ContainerError::kOutOfMemory));
    return false;
  }
  // Unless kOpenNoInitialFill is set, the ring is filled until fill_step returns 0 (nothing to do)
  // or -1 (lock busy). Memory and preloaded movies have no open source and skip this.
  if (!(movie.flags & kOpenNoInitialFill) && movie.source_open) {
    while (movie.source.ops->fill_step(movie.source) > 0) {
    }
  }
  return true;
}

}  // namespace

// Clears the last error and takes the pending settings once, consuming a used rate override. It
// builds the Movie in runtime memory and runs OpenSteps; on failure it frees the half-built movie
// and returns null with the message set. open_ms records how long the open took.
Movie* OpenMovie(const MovieInput& input, uint32_t flags) {
  SetLastErrorText("");
  const uint64_t started = Now();
  const PendingOpenSettings settings = TakeOpenSettings(flags);
  void* storage = RuntimeAllocate(sizeof(Movie));
  if (!storage) {
    SetLastErrorText(ContainerErrorText(ContainerError::kOutOfMemory));
    return nullptr;
  }
  Movie* movie = new (storage) Movie;
  movie->flags = flags;
  movie->memory_bytes = sizeof(Movie);
  if (!OpenSteps(*movie, input, settings)) {
    FreeMovie(movie);
    return nullptr;
  }
  movie->open_ms = Now() - started;
  return movie;
}

void CloseMovie(Movie* movie) {
  if (!movie) return;
  // A null movie is ignored. Otherwise it pauses, then calls FinishBackgroundDecode until it
  // returns true before freeing.
  MoviePause(movie, true);
  while (!FinishBackgroundDecode(movie)) {
  }
  FreeMovie(movie);
}

bool MovieFailed(const Movie* movie) {
  // The source's error counts only while the source is open, so a preloaded movie reports only its
  // own failed flag.
  return movie->failed || (movie->source_open && movie->source.failed());
}

}  // namespace vx
