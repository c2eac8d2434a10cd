// Small movies for the playback tests, made with the movie and plane writers: frames
// of fill and skip blocks that change from frame to frame (so that every frame needs
// the previous picture), optionally with one audio track.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vx {

struct PlaybackMovieOptions {
  uint32_t width = 32, height = 32;
  uint32_t frames = 8;
  uint32_t rate_numerator = 25, rate_denominator = 1;
  bool audio = false;  // track identifier 0, 22,050 Hz stereo 16-bit
  char version = 'i';
  uint32_t frame_padding = 0;  // zero bytes after each frame's video (big movies)
  // From frame 2 on each frame changes only the 16-pixel column n % 4 of every four.
  bool one_column_changes = false;
};

struct PlaybackMovie {
  std::vector<uint8_t> bytes;
  std::vector<std::vector<uint8_t>> luma;  // per frame, rows of the aligned width
  std::vector<int16_t> pcm;                // the track's sound
};

PlaybackMovie BuildPlaybackMovie(const PlaybackMovieOptions& options);

// Writes bytes to a file in the test's temporary folder; returns its path.
std::string WriteTempFile(const std::string& name, const std::vector<uint8_t>& bytes);

}  // namespace vx
