// Writes a movie straight to a file, frame by frame, so that no more than one frame
// is held at a time: room for the header, track table and index is left at the start
// and filled in by Finish.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "player/runtime/container.h"

namespace vx {

class MovieFileWriter {
 public:
  explicit MovieFileWriter(const MovieHeader& header) : header_(header) {}
  ~MovieFileWriter();
  MovieFileWriter(const MovieFileWriter&) = delete;
  MovieFileWriter& operator=(const MovieFileWriter&) = delete;

  // Creates `path` with room for `track_count` tracks and `index_capacity` frames.
  // Returns the error message, empty on success.
  std::string Open(const std::string& path, uint32_t track_count, uint32_t index_capacity);
  // A frame of odd length gets one zero byte more (bit 0 of an index entry is the key
  // flag). Returns the error message, empty on success.
  std::string AddFrame(const std::vector<uint8_t>& frame, bool key);
  // Writes the tables; `tracks` as they are to be stored.
  std::string Finish(const std::vector<AudioTrack>& tracks);

  uint64_t size() const { return offset_; }
  uint32_t frame_count() const { return uint32_t(index_.size()); }

 private:
  MovieHeader header_;
  std::FILE* file_ = nullptr;
  uint32_t track_count_ = 0;
  uint32_t capacity_ = 0;
  std::vector<uint32_t> index_;
  uint64_t offset_ = 0;
  uint32_t largest_ = 0;
};

}  // namespace vx
