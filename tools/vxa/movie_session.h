// An open movie with everything needed to decode its frames one after another, as
// the player would: pictures of aligned planes (zero-filled, one picture when every
// frame is a key frame), the video decoder and a frame buffer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "player/codec/frame_buffer_set.h"
#include "player/codec/video_decoder.h"
#include "player/runtime/container.h"

namespace vx {

class MovieSession {
 public:
  // Opens MOVIE (a path, or PATH|OFFSET). Returns the error message, empty on success.
  std::string Open(const std::string& argument);
  // Opens the movie behind `source` (as Open does).
  std::string OpenSource(std::unique_ptr<ByteSource> source);

  const MovieContainer& movie() const { return movie_; }
  uint32_t movie_flags() const { return movie_.header().flags; }
  // The flags the player would decode with, plus `extra` (e.g. kDecodeAlpha).
  uint32_t DecodeFlags(uint32_t extra) const;

  // Decodes frame n (from 1). False when the frame cannot be read.
  bool DecodeFrame(uint32_t n, uint32_t extra_flags, FrameStatistics* statistics, int* changed);
  // The most recently decoded picture.
  const Picture& current() const { return pictures_.pictures[pictures_.current_picture & 1]; }
  const FrameBufferSet& pictures() const { return pictures_; }

 private:
  MovieContainer movie_;
  FrameBufferSet pictures_;
  std::vector<uint8_t> planes_[2][4];
  std::unique_ptr<VideoDecoder> decoder_;
  std::vector<uint8_t> frame_;
};

// Opens MOVIE: a path, or PATH|OFFSET for a movie that starts OFFSET bytes into PATH.
ContainerError OpenMovieArgument(const std::string& argument, MovieContainer* movie);

// Splits MOVIE into the path and the offset after its last '|' (0 without one).
void SplitMovieArgument(const std::string& argument, std::string* path, uint64_t* offset);

// The plane sizes that a frame of width x height is stored in (multiples of 8).
uint32_t AlignedPlaneSize(uint32_t size);

}  // namespace vx
