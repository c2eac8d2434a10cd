/*
 * Opens a movie named on the command line and keeps what decoding it needs. OpenSource opens the
 * container, sizes the picture planes from the header with each side rounded up to a multiple of
 * 8, and builds the decoder; DecodeFrame then locates, reads and decodes one frame at a time into
 * those planes. Open or OpenSource must succeed before any DecodeFrame.
 */
#include "tools/vxa/movie_session.h"

#include <cstdlib>
#include <new>
#include <utility>

#include "player/runtime/frame_walker.h"
#include "tools/vxa/frame_reader.h"

namespace vx {

// "PATH|OFFSET" names a movie at a byte offset inside PATH.
void SplitMovieArgument(const std::string& argument, std::string* path, uint64_t* offset) {
  *path = argument;
  *offset = 0;
  // The last '|' is used, so a path may itself hold '|': "a|b.vxa|4096" gives path "a|b.vxa" and
  // offset 4096.
  const size_t bar = argument.rfind('|');
  if (bar == std::string::npos || bar + 1 == argument.size()) return;
  const std::string number = argument.substr(bar + 1);
  char* end = nullptr;
  // Base 0 accepts decimal, 0x hex and leading-0 octal, so "movie|0x1000" gives offset 4096.
  const unsigned long long value = std::strtoull(number.c_str(), &end, 0);
  // Any trailing characters, as in "movie|12k", leave the whole argument as the path with offset
  // 0.
  if (end == nullptr || *end != 0) return;
  *path = argument.substr(0, bar);
  *offset = value;
}

uint32_t AlignedPlaneSize(uint32_t size) {
  // Rounds up to a multiple of 8: 13 gives 16 and 16 stays 16.
  return (size + 7) & ~7u;
}

ContainerError OpenMovieArgument(const std::string& argument, MovieContainer* movie) {
  std::string path;
  uint64_t offset = 0;
  SplitMovieArgument(argument, &path, &offset);
  return movie->Open(FileByteSource::Open(path, offset));
}

std::string MovieSession::Open(const std::string& argument) {
  std::string path;
  uint64_t offset = 0;
  SplitMovieArgument(argument, &path, &offset);
  return OpenSource(FileByteSource::Open(path, offset));
}

std::string MovieSession::OpenSource(std::unique_ptr<ByteSource> source) {
  const ContainerError error = movie_.Open(std::move(source));
  if (error != ContainerError::kNone) return ContainerErrorText(error);
  const MovieHeader& header = movie_.header();
  pictures_ = {};
  // One picture is enough when every frame is a key frame; otherwise two are kept.
  pictures_.picture_count = movie_.summary().all_key_frames ? 1 : 2;
  pictures_.luma_width = AlignedPlaneSize(header.width);
  pictures_.luma_height = AlignedPlaneSize(header.height);
  // Chroma is half the size rounded up before aligning: width 13 gives 7, then 8.
  pictures_.chroma_width = AlignedPlaneSize((header.width + 1) / 2);
  pictures_.chroma_height = AlignedPlaneSize((header.height + 1) / 2);
  try {
    for (uint32_t p = 0; p < pictures_.picture_count; ++p) {
      for (int plane = 0; plane < 4; ++plane) {
        const bool chroma = plane == kFirstChromaPlane || plane == kSecondChromaPlane;
        // The alpha plane is filled in only when the header's alpha flag is set; the other three
        // planes always are.
        const uint32_t wanted = plane == kAlphaPlane ? (header.flags & kMovieHasAlpha) != 0 : 1;
        if (!wanted) continue;
        const uint32_t width = chroma ? pictures_.chroma_width : pictures_.luma_width;
        const uint32_t height = chroma ? pictures_.chroma_height : pictures_.luma_height;
        // Planes start zero-filled, and each row's pitch is the aligned width.
        planes_[p][plane].assign(size_t(width) * height, 0);
        pictures_.pictures[p].planes[plane] = {wanted, planes_[p][plane].data(), int32_t(width)};
      }
    }
    // The bundle sizes depend on the aligned luma width, so the decoder is built only after the
    // planes are sized.
    decoder_ = std::make_unique<VideoDecoder>(ComputeBundleSizes(pictures_.luma_width));
  } catch (const std::bad_alloc&) {
    // On an allocation failure the movie is closed and the out-of-memory text is returned, instead
    // of the empty success string.
    movie_.Close();
    return ContainerErrorText(ContainerError::kOutOfMemory);
  }
  return "";
}

uint32_t MovieSession::DecodeFlags(uint32_t extra) const {
  return movie_.open_flags() | (movie_flags() & kMovieGrayscale) | extra;
}

bool MovieSession::DecodeFrame(uint32_t n, uint32_t extra_flags, FrameStatistics* statistics,
                               int* changed) {
  FrameLocation location;
  if (!movie_.Locate(n, &location)) return false;
  if (!ReadWholeFrame(movie_, location, &frame_)) return false;
  // The walker splits the frame by the header's audio track count, and only its video part goes to
  // the decoder.
  FrameWalker walker(frame_.data(), location.length, movie_.header().audio_track_count);
  *changed = decoder_->DecodeFrame(pictures_, {}, walker.video(), walker.video_size(),
                                   DecodeFlags(extra_flags), movie_flags(), statistics);
  return true;
}

}  // namespace vx
