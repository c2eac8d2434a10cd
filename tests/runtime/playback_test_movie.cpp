#include "tests/runtime/playback_test_movie.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "player/encoder/audio_encoder.h"
#include "player/encoder/audio_synth.h"
#include "player/encoder/movie_writer.h"
#include "player/encoder/plane_writer.h"
#include "player/encoder/video_frame_writer.h"

namespace vx {
namespace {

uint32_t Align8(uint32_t value) { return (value + 7) & ~7u; }

// Whether frame `n` keeps the block at luma x of its previous picture: a third of the
// blocks, or, for a movie changing one column at a time, every block outside the
// 16-pixel column n of each four.
bool KeepsBlock(uint32_t n, uint32_t block, uint32_t x, bool one_column) {
  if (n == 0) return false;
  return one_column ? x / 16 % 4 != n % 4 : (block + n) % 3 == 0;
}

// One plane of frame `n` (`scale` luma pixels to a sample): fills whose colours move
// with the frame, and skips that keep part of the previous picture.
std::vector<uint8_t> WritePlane(uint32_t width, uint32_t height, uint32_t scale, uint32_t n,
                                uint32_t salt, std::vector<uint8_t>* picture, bool older,
                                bool one_column) {
  PlaneWriterOptions options;
  options.older_colours = older;
  PlaneWriter writer(width, height, {}, options, *picture);
  for (uint32_t block = 0; writer.y() < height; ++block) {
    if (KeepsBlock(n, block, writer.x() * scale, one_column)) {
      writer.Skip();
    } else {
      writer.Draw(FillContent{uint8_t(16 + (block * 29 + n * 53 + salt) % 224)});
    }
  }
  std::vector<uint8_t> bytes = writer.Finish();
  *picture = writer.picture();
  return bytes;
}

}  // namespace

PlaybackMovie BuildPlaybackMovie(const PlaybackMovieOptions& options) {
  PlaybackMovie movie;
  const uint32_t luma_width = Align8(options.width), luma_height = Align8(options.height);
  const uint32_t chroma_width = Align8((options.width + 1) / 2);
  const uint32_t chroma_height = Align8((options.height + 1) / 2);
  const bool older = options.version != 'i';
  MovieWriter writer(options.version, options.width, options.height, options.rate_numerator,
                     options.rate_denominator);
  const double seconds = double(options.frames) * options.rate_denominator / options.rate_numerator;
  std::vector<std::vector<uint8_t>> packets;
  if (options.audio) {
    movie.pcm = SynthesiseMusic(22050, 2, seconds, 5);
    AudioTrackEncoder encoder(movie.pcm, 22050, 2, AudioVariant::kRdft);
    for (uint32_t n = 0; n < options.frames; ++n) {
      packets.push_back(encoder.NextPacket(movie.pcm.size() * (n + 1) / options.frames));
    }
    const uint32_t format = 22050 | kAudioPlayable | kAudioStereo | kAudio16Bit;
    // A decode buffer of half a second: the ring must hold more than a device chunk.
    writer.AddTrack({std::max<uint32_t>(encoder.largest_count(), 22050 * 4 / 2), format, 0});
  }
  std::vector<uint8_t> pictures[3];
  for (uint32_t n = 0; n < options.frames; ++n) {
    VideoFrameParts parts;
    parts.older_layout = older;
    const bool one_column = options.one_column_changes;
    parts.luma = WritePlane(luma_width, luma_height, 1, n, 0, &pictures[0], older, one_column);
    parts.first_chroma =
        WritePlane(chroma_width, chroma_height, 2, n, 100, &pictures[1], older, one_column);
    parts.second_chroma =
        WritePlane(chroma_width, chroma_height, 2, n, 200, &pictures[2], older, one_column);
    movie.luma.push_back(pictures[0]);
    std::vector<std::vector<uint8_t>> frame_packets;
    if (options.audio) frame_packets.push_back(packets[n]);
    std::vector<uint8_t> video = AssembleVideoFrame(parts);
    video.resize(video.size() + options.frame_padding);
    writer.AddFrame(AssembleFrame(frame_packets, video), n == 0);
  }
  movie.bytes = writer.Finish();
  return movie;
}

std::string WriteTempFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::string path = ::testing::TempDir() + name;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file) {
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  return path;
}

}  // namespace vx
