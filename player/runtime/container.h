// Movie container: the 44-byte header, the audio track table, the frame index and
// the frames that follow them.
//
// Use:
//   auto source = FileByteSource::Open(path, region_offset);   // or MemoryByteSource
//   MovieContainer movie;
//   ContainerError error = movie.Open(std::move(source));
//   if (error != ContainerError::kNone) report(ContainerErrorText(error));
//   FrameLocation frame;
//   movie.Locate(n, &frame);                 // n counts from 1
//   movie.ReadFrame(frame, buffer);          // buffer: frame.length + kFramePadding bytes
// then split the frame with FrameWalker (frame_walker.h) into audio packets and video.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "player/runtime/byte_source.h"
#include "player/runtime/flag_bits.h"
#include "player/runtime/open_flags.h"

namespace vx {

constexpr size_t kMovieHeaderSize = 44;
constexpr uint32_t kMaxIndexCapacity = 1000000;
constexpr uint32_t kMaxAudioTracks = 256;
constexpr uint32_t kMaxFrameDimension = 0x7FFF;
// Zero bytes a frame buffer keeps after the frame: the video decoder may load one
// word that starts at the frame's last bytes.
constexpr size_t kFramePadding = 4;

// Movie flags.
constexpr uint32_t kMovieGrayscale = 0x20000;
constexpr uint32_t kMovieHasAlpha = 0x100000;
constexpr uint32_t kMovieScalingMask = 0x70000000;
// Open flags that older container versions add.
constexpr uint32_t kOpenOlderBitstream = 0x8000;
constexpr uint32_t kOpenSwappedChroma = 0x10000;
// The open word after the header is read: the caller's flags, the version bits, and the
// header's grayscale and scaling mode in the places of the caller's own.
static_assert(BitsDisjoint({BitsOf(kOpenCallerFlags), kOpenOlderBitstream, kOpenSwappedChroma}));
static_assert(kMovieGrayscale == kOpenGrayscale && kMovieScalingMask == kOpenScalingMask);

// Audio track format word.
constexpr uint32_t kAudioRateMask = 0xFFFF;
constexpr uint32_t kAudioPlayableDct = 0x10000000;
constexpr uint32_t kAudioStereo = 0x20000000;
constexpr uint32_t kAudio16Bit = 0x40000000;
constexpr uint32_t kAudioPlayable = 0x80000000;

enum class ContainerError {
  kNone,
  kNotVexa,
  kNoFrames,
  kCorruptHeader,
  kReadError,
  kBadFrameSizes,
  kOutOfMemory,
};

// The message that ends an open with `error` (empty for kNone).
const char* ContainerErrorText(ContainerError error);

struct MovieHeader {
  uint32_t magic = 0;
  uint32_t size = 0;  // movie length minus 8
  uint32_t frame_count = 0;
  uint32_t largest_frame = 0;
  uint32_t index_capacity = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t rate_numerator = 0;
  uint32_t rate_denominator = 0;
  uint32_t flags = 0;
  uint32_t audio_track_count = 0;
};

// The header as stored in 44 bytes (little-endian words).
MovieHeader ParseMovieHeader(const uint8_t (&bytes)[kMovieHeaderSize]);
// The version letter ('f', 'g', 'h' or 'i') of an accepted magic word, else 0.
char MovieVersionLetter(uint32_t magic);
// The open flags that a version adds: 0x8000 and/or 0x10000.
uint32_t VersionOpenFlags(char version_letter);
// The header tests after the magic, in their order: kNone, kNoFrames or kCorruptHeader.
ContainerError CheckMovieHeader(const MovieHeader& header);

struct AudioTrack {
  uint32_t decode_buffer_size = 0;
  uint32_t format = 0;
  uint32_t identifier = 0;

  bool playable() const { return (format & (kAudioPlayable | kAudioPlayableDct)) != 0; }
  bool dct_variant() const {
    return (format & (kAudioPlayable | kAudioPlayableDct)) == kAudioPlayableDct;
  }
  uint32_t sample_rate() const { return format & kAudioRateMask; }
  uint32_t channels() const { return (format & kAudioStereo) ? 2 : 1; }
  uint32_t bits_per_sample() const { return (format & kAudio16Bit) ? 16 : 8; }
};

// What the frame index tells beyond the frame positions.
struct FrameIndexSummary {
  uint64_t peak_data_rate = 0;  // largest one-second size in bytes
  uint32_t peak_frame = 0;      // first frame of that second (0-based)
  bool all_key_frames = false;
};

// Checks entries 0..frame_count of `index` (strictly increasing raw words) and
// measures the peak one-second size. False when the check fails.
bool SummarizeFrameIndex(const uint32_t* index, uint32_t frame_count, uint32_t rate_numerator,
                         uint32_t rate_denominator, FrameIndexSummary* summary);

struct FrameLocation {
  uint32_t start = 0;   // offset from the first byte of the movie
  uint32_t length = 0;  // bytes
  bool key = false;     // decodable without the previous frame
};

class MovieContainer {
 public:
  // Validates the movie behind `source` and reads its tables. On failure the source
  // is released (a file is closed) and the container stays empty.
  ContainerError Open(std::unique_ptr<ByteSource> source);

  // Releases the source and every table.
  void Close();

  bool is_open() const { return source_ != nullptr; }
  const MovieHeader& header() const { return header_; }
  char version_letter() const { return MovieVersionLetter(header_.magic); }
  uint32_t open_flags() const { return VersionOpenFlags(version_letter()); }
  const std::vector<AudioTrack>& tracks() const { return tracks_; }
  // index_capacity + 1 raw entries (offset | key bit).
  const std::vector<uint32_t>& frame_index() const { return index_; }
  const FrameIndexSummary& summary() const { return summary_; }
  // The movie's bytes (only while open).
  ByteSource& source() const { return *source_; }

  // Frame n, counting from 1 (0 means frame 1). False when n is past the last frame.
  bool Locate(uint32_t n, FrameLocation* frame) const;
  // Reads the frame's bytes into `dest` and zeroes the kFramePadding bytes after them;
  // `dest` holds at least frame.length + kFramePadding bytes.
  bool ReadFrame(const FrameLocation& frame, uint8_t* dest) const;

 private:
  ContainerError ReadTables();

  std::unique_ptr<ByteSource> source_;
  MovieHeader header_;
  std::vector<AudioTrack> tracks_;
  std::vector<uint32_t> index_;
  FrameIndexSummary summary_;
};

}  // namespace vx
