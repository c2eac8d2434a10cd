/*
 * Builds a movie file in memory. AssembleFrame joins length-prefixed audio packets and the video
 * data into one frame. MovieWriter gathers frames with their key-frame flags. Finish lays out the
 * header, the per-track audio words, a frame index and the frames. Every word is a little-endian
 * 32-bit value. The constructor fixes the header fields that do not depend on content, and Finish
 * fills in the rest once all frames are added. Finish leaves the writer unchanged, so it can be
 * called again.
 */
#include "tools/encode/movie_writer.h"

#include <algorithm>
#include <utility>

namespace vx {

namespace {

// Appends the least significant byte first, so 0x01020304 becomes the bytes 04 03 02 01.
void AppendWord(std::vector<uint8_t>& out, uint32_t word) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(word >> shift));
}

// Same byte order as AppendWord, but overwrites four bytes already in the buffer; the caller must
// make sure at[0..3] exist.
void StoreWord(uint8_t* at, uint32_t word) {
  for (int i = 0; i < 4; ++i) at[i] = uint8_t(word >> (8 * i));
}

}  // namespace

// Each audio packet is preceded by its byte count. The video part carries no length and runs to
// the end of the frame.
std::vector<uint8_t> AssembleFrame(const std::vector<std::vector<uint8_t>>& audio_packets,
                                   const std::vector<uint8_t>& video) {
  std::vector<uint8_t> frame;
  for (const auto& packet : audio_packets) {
    AppendWord(frame, uint32_t(packet.size()));
    frame.insert(frame.end(), packet.begin(), packet.end());
  }
  frame.insert(frame.end(), video.begin(), video.end());
  return frame;
}

MovieWriter::MovieWriter(char version_letter, uint32_t width, uint32_t height,
                         uint32_t rate_numerator, uint32_t rate_denominator, uint32_t movie_flags) {
  // The file's first four bytes are 'V', 'X', 'A' and the version letter. The letter passes
  // through uint8_t so that a negative char cannot spread sign bits into the word.
  header_.magic = uint32_t('V') | uint32_t('X') << 8 | uint32_t('A') << 16 |
                  uint32_t(uint8_t(version_letter)) << 24;
  header_.width = width;
  header_.height = height;
  header_.rate_numerator = rate_numerator;
  header_.rate_denominator = rate_denominator;
  header_.flags = movie_flags;
}

// The frame is taken by value so a caller can move its buffer in.
void MovieWriter::AddFrame(std::vector<uint8_t> frame, bool key) {
  // Bit 0 of an index entry is the key-frame flag, so frames start at even offsets.
  if (frame.size() % 2 != 0) frame.push_back(0);
  frames_.push_back(std::move(frame));
  key_frames_.push_back(key);
}

// An index_capacity below the frame count is raised to it. The index holds capacity + 1 entries,
// so frame i's size is entry i+1 minus entry i with bit 0 cleared. Example: 3 frames and capacity
// 5 give 6 entries, and entries 3 to 5 all hold the end of the data.
std::vector<uint8_t> MovieWriter::Finish(uint32_t index_capacity) const {
  const uint32_t frame_count = uint32_t(frames_.size());
  const uint32_t capacity = std::max(index_capacity, frame_count);
  const size_t track_count = tracks_.size();
  // The header bytes start as zeros and are overwritten at the end, once the sizes are known.
  std::vector<uint8_t> movie(kMovieHeaderSize);
  // The audio words are grouped by field, each group holding one word per track in track order.
  for (const AudioTrack& track : tracks_) AppendWord(movie, track.decode_buffer_size);
  for (const AudioTrack& track : tracks_) AppendWord(movie, track.format);
  for (const AudioTrack& track : tracks_) AppendWord(movie, track.identifier);
  const size_t index_offset = movie.size();
  // Reserves the zero-filled index so that frame data starts after it; the offsets stored are
  // counted from the start of the file.
  movie.resize(index_offset + 4 * (size_t(capacity) + 1));
  uint32_t largest = 0;
  for (uint32_t i = 0; i < frame_count; ++i) {
    StoreWord(&movie[index_offset + 4 * i], uint32_t(movie.size()) | (key_frames_[i] ? 1 : 0));
    movie.insert(movie.end(), frames_[i].begin(), frames_[i].end());
    largest = std::max(largest, uint32_t(frames_[i].size()));
  }
  // The end of the last frame, repeated in the unused slots.
  for (uint32_t i = frame_count; i <= capacity; ++i) {
    StoreWord(&movie[index_offset + 4 * i], uint32_t(movie.size()));
  }
  MovieHeader header = header_;
  // The size leaves out the first eight bytes, the magic and the size word itself.
  header.size = uint32_t(movie.size() - 8);
  header.frame_count = frame_count;
  header.largest_frame = largest;
  header.index_capacity = capacity;
  header.audio_track_count = uint32_t(track_count);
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
  // The order of this array is the order of the fields in the file: eleven words, 44 bytes, which
  // must fit within kMovieHeaderSize.
  for (size_t i = 0; i < std::size(fields); ++i) StoreWord(&movie[4 * i], fields[i]);
  return movie;
}

}  // namespace vx
