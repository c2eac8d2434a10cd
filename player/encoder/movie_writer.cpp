/*
 * Produces the stored bytes of a movie. Every number is a 4-byte little-endian word, and each
 * frame is its audio packets with length prefixes followed by the video. The tables are the header
 * fields, the track table and the frame index. MovieWriter keeps all frames in memory and lays out
 * their offsets in Finish, so the frames follow the tables directly; MovieTables is also what
 * MovieFileWriter writes at the front of its file.
 */
#include "player/encoder/movie_writer.h"

#include <algorithm>
#include <utility>

namespace vx {

namespace {

void AppendWord(std::vector<uint8_t>& out, uint32_t word) {
  // Low byte first: 0x12345678 is stored as 78 56 34 12.
  for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(word >> shift));
}

}  // namespace

size_t AudioPartSize(const std::vector<std::vector<uint8_t>>& audio_packets) {
  size_t size = 0;
  // Each packet adds its 4-byte length, so packets of 10 and 0 bytes give 18.
  for (const auto& packet : audio_packets) size += 4 + packet.size();
  return size;
}

std::vector<uint8_t> AssembleFrame(const std::vector<std::vector<uint8_t>>& audio_packets,
                                   const std::vector<uint8_t>& video) {
  std::vector<uint8_t> frame;
  frame.reserve(AudioPartSize(audio_packets) + video.size());
  for (const auto& packet : audio_packets) {
    AppendWord(frame, uint32_t(packet.size()));
    frame.insert(frame.end(), packet.begin(), packet.end());
  }
  frame.insert(frame.end(), video.begin(), video.end());
  return frame;
}

MovieHeader StartMovieHeader(char version_letter, uint32_t width, uint32_t height,
                             uint32_t rate_numerator, uint32_t rate_denominator,
                             uint32_t movie_flags) {
  MovieHeader header;
  // Written low byte first, the magic reads as the letters V, X, A followed by the version letter.
  header.magic = uint32_t('V') | uint32_t('X') << 8 | uint32_t('A') << 16 |
                 uint32_t(uint8_t(version_letter)) << 24;
  header.width = width;
  header.height = height;
  header.rate_numerator = rate_numerator;
  header.rate_denominator = rate_denominator;
  header.flags = movie_flags;
  return header;
}

std::vector<uint8_t> MovieTables(const MovieHeader& header, const std::vector<AudioTrack>& tracks,
                                 const std::vector<uint32_t>& index) {
  std::vector<uint8_t> tables;
  const uint32_t fields[] = {header.magic,
                             header.size,
                             header.frame_count,
                             header.largest_frame,
                             header.index_capacity,
                             header.width,
                             header.height,
                             header.rate_numerator,
                             header.rate_denominator,
                             header.flags,
                             header.audio_track_count};
  // The fields go out in this order, eleven words in all.
  for (uint32_t field : fields) AppendWord(tables, field);
  // The track table is stored by field: every track's decode buffer size, then every format, then
  // every identifier, which makes 12 bytes per track.
  for (const AudioTrack& track : tracks) AppendWord(tables, track.decode_buffer_size);
  for (const AudioTrack& track : tracks) AppendWord(tables, track.format);
  for (const AudioTrack& track : tracks) AppendWord(tables, track.identifier);
  for (uint32_t entry : index) AppendWord(tables, entry);
  return tables;
}

MovieWriter::MovieWriter(char version_letter, uint32_t width, uint32_t height,
                         uint32_t rate_numerator, uint32_t rate_denominator, uint32_t movie_flags)
    : header_(StartMovieHeader(version_letter, width, height, rate_numerator, rate_denominator,
                               movie_flags)) {}

void MovieWriter::AddFrame(std::vector<uint8_t> frame, bool key) {
  // Bit 0 of an index entry is the key-frame flag, so frames start at even offsets.
  if (frame.size() % 2 != 0) frame.push_back(0);
  frames_.push_back(std::move(frame));
  key_frames_.push_back(key);
}

std::vector<uint8_t> MovieWriter::Finish(uint32_t index_capacity) const {
  const uint32_t frame_count = uint32_t(frames_.size());
  // A capacity below the frame count, including 0, is raised to the frame count.
  const uint32_t capacity = std::max(index_capacity, frame_count);
  std::vector<uint32_t> index(size_t(capacity) + 1);
  // Frames start right after the tables; with 2 tracks and capacity 3, the first one sits at
  // kMovieHeaderSize + 24 + 16.
  uint32_t offset = uint32_t(kMovieHeaderSize + 12 * tracks_.size() + 4 * index.size());
  uint32_t largest = 0;
  for (uint32_t i = 0; i < frame_count; ++i) {
    // AddFrame padded every frame to an even length, so offsets differ from the first by even
    // amounts and bit 0 carries the key flag.
    index[i] = offset | (key_frames_[i] ? 1 : 0);
    offset += uint32_t(frames_[i].size());
    largest = std::max(largest, uint32_t(frames_[i].size()));
  }
  // The end of the last frame, repeated in the unused slots.
  std::fill(index.begin() + frame_count, index.end(), offset);
  MovieHeader header = header_;
  // As in MovieFileWriter, the size leaves out the first 8 bytes.
  header.size = offset - 8;
  header.frame_count = frame_count;
  header.largest_frame = largest;
  header.index_capacity = capacity;
  header.audio_track_count = uint32_t(tracks_.size());
  std::vector<uint8_t> movie = MovieTables(header, tracks_, index);
  // Frames follow in the order they were added, matching the offsets in the index.
  for (const auto& frame : frames_) movie.insert(movie.end(), frame.begin(), frame.end());
  return movie;
}

}  // namespace vx
