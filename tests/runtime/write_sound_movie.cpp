// Writes the sound test movie (50 frames, 22,050 Hz stereo track 0) for the Windows
// driver test: write_sound_movie OUT.vxa
#include <cstdio>

#include "tests/runtime/playback_test_movie.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_sound_movie OUT.vxa\n");
    return 2;
  }
  const vx::PlaybackMovie movie =
      vx::BuildPlaybackMovie({.width = 64, .height = 48, .frames = 50, .audio = true});
  std::FILE* file = std::fopen(argv[1], "wb");
  if (!file) return 1;
  const bool written = std::fwrite(movie.bytes.data(), 1, movie.bytes.size(), file) == movie.bytes.size();
  return std::fclose(file) == 0 && written ? 0 : 1;
}
