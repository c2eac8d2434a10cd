// Writes the player's built-in closing image movie to a file, so that the Windows tests can
// decode it and find it on the screen.
#include <cstdio>

#include "player/app/closing_image.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_closing_image OUT.vxa\n");
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out) return 1;
  const bool written = std::fwrite(vx::kClosingImageMovie, 1, vx::kClosingImageMovieSize, out) ==
                       vx::kClosingImageMovieSize;
  return std::fclose(out) == 0 && written ? 0 : 1;
}
