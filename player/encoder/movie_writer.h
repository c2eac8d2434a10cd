// Assembles a movie in memory: header, audio track table, frame index and frames.
//
//   MovieWriter writer('i', width, height, 25, 1);
//   writer.AddTrack({buffer_size, format, identifier});
//   writer.AddFrame(AssembleFrame({packet_of_track_0}, video_bytes), /*key=*/true);
//   std::vector<uint8_t> movie = writer.Finish();
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "player/runtime/container.h"

namespace vx {

// The bytes AssembleFrame puts before the video: the packets and their lengths.
size_t AudioPartSize(const std::vector<std::vector<uint8_t>>& audio_packets);
// One frame's bytes: each packet with its 4-byte length, then the video data.
std::vector<uint8_t> AssembleFrame(const std::vector<std::vector<uint8_t>>& audio_packets,
                                   const std::vector<uint8_t>& video);

// The header, the audio track table and the frame index as stored; `index` holds the
// header's index capacity + 1 entries.
std::vector<uint8_t> MovieTables(const MovieHeader& header, const std::vector<AudioTrack>& tracks,
                                 const std::vector<uint32_t>& index);

// The header of a movie with no frames yet.
MovieHeader StartMovieHeader(char version_letter, uint32_t width, uint32_t height,
                             uint32_t rate_numerator, uint32_t rate_denominator,
                             uint32_t movie_flags);

class MovieWriter {
 public:
  MovieWriter(char version_letter, uint32_t width, uint32_t height, uint32_t rate_numerator,
              uint32_t rate_denominator, uint32_t movie_flags = 0);

  void AddTrack(const AudioTrack& track) { tracks_.push_back(track); }
  // A frame of odd length gets one zero byte more.
  void AddFrame(std::vector<uint8_t> frame, bool key);

  // The whole movie. The index is laid out for `index_capacity` frames (at least the
  // frame count; 0 means exactly the frame count).
  std::vector<uint8_t> Finish(uint32_t index_capacity = 0) const;

 private:
  MovieHeader header_;
  std::vector<AudioTrack> tracks_;
  std::vector<std::vector<uint8_t>> frames_;
  std::vector<bool> key_frames_;
};

}  // namespace vx
