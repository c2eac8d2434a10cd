/*
 * Reads a Vexa movie container, which holds a fixed header of little-endian 32-bit words, then an
 * audio track table, then a frame index of byte offsets whose bit 0 marks key frames. Open parses
 * the header, accepts only the known magic words, and checks the fields against limits. ReadTables
 * then loads the track table and the index and summarizes the frame sizes, and any failure there
 * closes the container again. Once it is open, Locate turns a frame number into a start, length
 * and key flag, and ReadFrame fetches those bytes with zero padding after them.
 */
#include "player/runtime/container.h"

#include <new>
#include <utility>

namespace vx {

namespace {

// Assembles the word byte by byte, so the result does not depend on the host's byte order.
uint32_t LoadLittleEndian32(const uint8_t* bytes) {
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
         uint32_t(bytes[3]) << 24;
}

// The magic word is the bytes 'V', 'X', 'A' and then the version letter, read as one little-endian
// word.
constexpr uint32_t MagicWord(char version) {
  return uint32_t('V') | uint32_t('X') << 8 | uint32_t('A') << 16 |
         uint32_t(uint8_t(version)) << 24;
}

// Frame rate rounded to the nearest whole number, at least 1.
uint32_t RoundedFrameRate(uint32_t numerator, uint32_t denominator) {
  // Adds half the denominator first so the division rounds to nearest. Example: 30000/1001 gives
  // (30000 + 500) / 1001 = 30.
  const uint64_t rate = (uint64_t(numerator) + denominator / 2) / denominator;
  // A rate that rounds to 0 becomes 1, which later serves as a window length and a multiplier.
  // Values too large for 32 bits are clamped.
  return rate == 0 ? 1 : rate > UINT32_MAX ? UINT32_MAX : uint32_t(rate);
}

// Reads the raw bytes straight into the word array and then rewrites each word in place from its
// little-endian bytes.
bool ReadWords(ByteSource& source, uint64_t offset, uint32_t* words, size_t count) {
  if (count == 0) return true;
  if (!source.ReadAt(offset, words, count * 4)) return false;
  for (size_t i = 0; i < count; ++i) {
    words[i] = LoadLittleEndian32(reinterpret_cast<const uint8_t*>(&words[i]));
  }
  return true;
}

}  // namespace

const char* ContainerErrorText(ContainerError error) {
  switch (error) {
    case ContainerError::kNone:
      return "";
    case ContainerError::kNotVexa:
      return "Not a Vexa file.";
    case ContainerError::kNoFrames:
      return "The file doesn't contain any compressed frames yet.";
    case ContainerError::kCorruptHeader:
      return "The file has a corrupt header.";
    case ContainerError::kReadError:
      return "Error reading Vexa header.";
    case ContainerError::kBadFrameSizes:
      return "This file has bad frame size data.";
    case ContainerError::kOutOfMemory:
      return "Out of memory.";
  }
  return "";
}

MovieHeader ParseMovieHeader(const uint8_t (&bytes)[kMovieHeaderSize]) {
  MovieHeader header;
  // The eleven fields lie back to back in this order, at byte offsets 0, 4, … 40 of the header.
  uint32_t* fields[] = {&header.magic,
                        &header.size,
                        &header.frame_count,
                        &header.largest_frame,
                        &header.index_capacity,
                        &header.width,
                        &header.height,
                        &header.rate_numerator,
                        &header.rate_denominator,
                        &header.flags,
                        &header.audio_track_count};
  for (size_t i = 0; i < std::size(fields); ++i) *fields[i] = LoadLittleEndian32(bytes + 4 * i);
  return header;
}

// Returns 0 for any magic word other than the four known versions. Open treats 0 as "not a Vexa
// file".
char MovieVersionLetter(uint32_t magic) {
  for (char letter : {'f', 'g', 'h', 'i'}) {
    if (magic == MagicWord(letter)) return letter;
  }
  return 0;
}

// Versions 'f' and 'g' need both compatibility flags and 'h' needs only the older bitstream. 'i'
// and any other letter need none.
uint32_t VersionOpenFlags(char version_letter) {
  switch (version_letter) {
    case 'f':
    case 'g':
      return kOpenOlderBitstream | kOpenSwappedChroma;
    case 'h':
      return kOpenOlderBitstream;
    default:
      return 0;
  }
}

// The index must have at least one entry per frame, and the stored size must cover the index once
// for the video and once per audio track. Example: capacity 1000 with 2 tracks needs size ≥ 3 ×
// 1000 × 4 = 12000. A zero in either rate field is also treated as corrupt, because
// RoundedFrameRate divides by the denominator.
ContainerError CheckMovieHeader(const MovieHeader& header) {
  if (header.frame_count == 0) return ContainerError::kNoFrames;
  // Unsigned 32-bit like the stored fields; with the limits tested first it cannot wrap.
  const bool index_fits = header.index_capacity <= kMaxIndexCapacity &&
                          header.audio_track_count <= kMaxAudioTracks &&
                          header.size >= (header.audio_track_count + 1) * header.index_capacity * 4;
  const bool corrupt = header.index_capacity < header.frame_count || !index_fits ||
                       header.largest_frame > header.size || header.width > kMaxFrameDimension ||
                       header.height > kMaxFrameDimension || header.rate_numerator == 0 ||
                       header.rate_denominator == 0;
  return corrupt ? ContainerError::kCorruptHeader : ContainerError::kNone;
}

bool SummarizeFrameIndex(const uint32_t* index, uint32_t frame_count, uint32_t rate_numerator,
                         uint32_t rate_denominator, FrameIndexSummary* summary) {
  // Needs frame_count + 1 index entries, and each entry must be strictly greater than the one
  // before, with the flag bit included in the comparison. all_key_frames stays true only if bit 0
  // is set on every frame's entry.
  bool all_key = true;
  for (uint32_t i = 0; i < frame_count; ++i) {
    if (index[i + 1] <= index[i]) return false;
    all_key = all_key && (index[i] & 1) != 0;
  }
  const uint32_t rate = RoundedFrameRate(rate_numerator, rate_denominator);
  uint64_t peak = 0;
  uint32_t peak_frame = 0;
  // Finds the most bytes spanned by any run of rate consecutive frames, that is one second of
  // playback, and the frame where that run starts. The loop does not run when the movie has no
  // more frames than the rate.
  for (uint32_t j = 0; rate < frame_count && j < frame_count - rate; ++j) {
    const uint64_t window = index[j + rate] - index[j];
    if (window > peak) {
      peak = window;
      peak_frame = j;
    }
  }
  // peak can only be 0 when the loop above did not run, because strictly rising entries make every
  // window positive. In that case the whole span is scaled to one second. Example: 10 frames over
  // 5000 bytes at rate 30 give 5000 × 30 / 10 = 15000.
  if (peak == 0) {
    peak = uint64_t(index[frame_count] - index[0]) * rate / frame_count;
    peak_frame = 0;
  }
  summary->peak_data_rate = peak;
  summary->peak_frame = peak_frame;
  summary->all_key_frames = all_key;
  return true;
}

// Closes first, so a failed open always leaves the container empty. A null source and a short
// header read both report kNotVexa. The source is kept only after the header has passed its
// checks.
ContainerError MovieContainer::Open(std::unique_ptr<ByteSource> source) {
  Close();
  if (source == nullptr) return ContainerError::kNotVexa;
  uint8_t bytes[kMovieHeaderSize];
  if (!source->ReadAt(0, bytes, sizeof bytes)) return ContainerError::kNotVexa;
  header_ = ParseMovieHeader(bytes);
  if (MovieVersionLetter(header_.magic) == 0) return ContainerError::kNotVexa;
  ContainerError error = CheckMovieHeader(header_);
  if (error != ContainerError::kNone) return error;
  source_ = std::move(source);
  error = ReadTables();
  if (error != ContainerError::kNone) Close();
  return error;
}

void MovieContainer::Close() {
  source_.reset();
  header_ = {};
  tracks_ = {};
  index_ = {};
  summary_ = {};
}

// The track table holds three arrays of track_count words, one after another, and each track takes
// its t-th word from each array. The frame index follows at 12 bytes per track after the header.
// capacity + 1 words are read, but only frame_count + 1 of them are summarized.
ContainerError MovieContainer::ReadTables() {
  const uint32_t track_count = header_.audio_track_count;
  std::vector<uint32_t> track_words;
  try {
    track_words.resize(size_t(track_count) * 3);
    tracks_.resize(track_count);
    index_.resize(size_t(header_.index_capacity) + 1);
  } catch (const std::bad_alloc&) {
    return ContainerError::kOutOfMemory;
  }
  const uint64_t index_offset = kMovieHeaderSize + uint64_t(track_count) * 12;
  if (!ReadWords(*source_, kMovieHeaderSize, track_words.data(), track_words.size()) ||
      !ReadWords(*source_, index_offset, index_.data(), index_.size())) {
    return ContainerError::kReadError;
  }
  for (uint32_t t = 0; t < track_count; ++t) {
    tracks_[t] = {track_words[t], track_words[track_count + t], track_words[2 * track_count + t]};
  }
  if (!SummarizeFrameIndex(index_.data(), header_.frame_count, header_.rate_numerator,
                           header_.rate_denominator, &summary_)) {
    return ContainerError::kBadFrameSizes;
  }
  return ContainerError::kNone;
}

// Frame numbers count from 1, and 0 is served as frame 1. Bit 0 is masked off both ends before the
// length is taken. Example: index[0] = 0x101 and index[1] = 0x200 give a key frame at 256 with
// length 256. n ≤ frame_count keeps slot + 1 within the index.
bool MovieContainer::Locate(uint32_t n, FrameLocation* frame) const {
  if (!is_open() || n > header_.frame_count) return false;
  const uint32_t slot = n == 0 ? 0 : n - 1;
  frame->start = index_[slot] & ~1u;
  frame->key = (index_[slot] & 1) != 0;
  frame->length = (index_[slot + 1] & ~1u) - frame->start;
  return true;
}

// dest must hold frame.length + kFramePadding bytes. The padding after the frame is zeroed every
// time.
bool MovieContainer::ReadFrame(const FrameLocation& frame, uint8_t* dest) const {
  if (!is_open() || !source_->ReadAt(frame.start, dest, frame.length)) return false;
  for (size_t i = 0; i < kFramePadding; ++i) dest[frame.length + i] = 0;
  return true;
}

}  // namespace vx
