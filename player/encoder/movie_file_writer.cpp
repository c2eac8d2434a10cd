/*
 * Writes a movie to disk while it is encoded. Open reserves zeroed space at the start for the
 * tables. AddFrame appends each frame and records its offset in an in-memory index. Finish seeks
 * back, writes the header, track table and index over the reserved space, then closes the file.
 * The calls must come in that order, and the destructor closes a file left open when Finish was
 * not reached.
 */
#include "player/encoder/movie_file_writer.h"

#include <algorithm>

#include "player/encoder/movie_writer.h"

namespace vx {

MovieFileWriter::~MovieFileWriter() {
  if (file_ != nullptr) std::fclose(file_);
}

std::string MovieFileWriter::Open(const std::string& path, uint32_t track_count,
                                  uint32_t index_capacity) {
  if (index_capacity == 0 || index_capacity > kMaxIndexCapacity) {
    return "a movie holds 1 to " + std::to_string(kMaxIndexCapacity) + " frames";
  }
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) return "cannot create " + path;
  track_count_ = track_count;
  capacity_ = index_capacity;
  // Reserved bytes are the header, three 4-byte words per track, and capacity + 1 index words, the
  // last of which marks the end. With 2 tracks and capacity 100 that is kMovieHeaderSize + 24 +
  // 404.
  offset_ = kMovieHeaderSize + 12 * uint64_t(track_count) + 4 * (uint64_t(index_capacity) + 1);
  const std::vector<uint8_t> room(size_t(offset_), 0);
  if (std::fwrite(room.data(), 1, room.size(), file_) != room.size()) {
    return "cannot write " + path;
  }
  return "";
}

std::string MovieFileWriter::AddFrame(const std::vector<uint8_t>& frame, bool key) {
  if (index_.size() == capacity_) return "more frames than the index was laid out for";
  const size_t padded = frame.size() + frame.size() % 2;
  // Index entries are 32-bit offsets, so the end of the data has to stay below this bound.
  if (offset_ + padded > 0xFFFFFFF0u) return "the movie would pass 4 GB";
  static const uint8_t kZero = 0;
  if (std::fwrite(frame.data(), 1, frame.size(), file_) != frame.size() ||
      (padded != frame.size() && std::fwrite(&kZero, 1, 1, file_) != 1)) {
    return "cannot write the movie";
  }
  // Padded lengths are even, so every frame starts at an even distance from the first, which
  // leaves bit 0 free for the key flag.
  index_.push_back(uint32_t(offset_) | (key ? 1 : 0));
  offset_ += padded;
  largest_ = std::max(largest_, uint32_t(padded));
  return "";
}

std::string MovieFileWriter::Finish(const std::vector<AudioTrack>& tracks) {
  if (tracks.size() != track_count_) return "the track table changed size";
  if (index_.empty()) return "no frames to write";
  MovieHeader header = header_;
  header.size = uint32_t(offset_ - 8);
  header.frame_count = uint32_t(index_.size());
  header.largest_frame = largest_;
  header.index_capacity = capacity_;
  header.audio_track_count = track_count_;
  std::vector<uint32_t> index = index_;
  // The end of the last frame, repeated in the unused slots.
  index.resize(size_t(capacity_) + 1, uint32_t(offset_));
  const std::vector<uint8_t> tables = MovieTables(header, tracks, index);
  const bool written = std::fseek(file_, 0, SEEK_SET) == 0 &&
                       std::fwrite(tables.data(), 1, tables.size(), file_) == tables.size();
  // The file is closed even when the write failed, and file_ is cleared so the destructor does not
  // close it a second time.
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  return written && closed ? "" : "cannot write the movie's tables";
}

}  // namespace vx
