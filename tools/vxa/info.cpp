// vxa info: the header, the audio tracks and what the frame index tells.
#include <cstdio>
#include <string>

#include "player/runtime/container.h"
#include "tools/vxa/movie_session.h"
#include "tools/vxa/options.h"
#include "tools/vxa/subcommands.h"

namespace vx {

namespace {

// Unplayable tracks show as "none"; any other track is "dct" or "rdft" by its dct_variant().
const char* TrackVariant(const AudioTrack& track) {
  if (!track.playable()) return "none";
  return track.dct_variant() ? "dct" : "rdft";
}

// Reads header().frame_count entries of the frame index and counts those whose low bit is set as
// key frames.
uint32_t KeyFrameCount(const MovieContainer& movie) {
  uint32_t keys = 0;
  for (uint32_t i = 0; i < movie.header().frame_count; ++i) keys += movie.frame_index()[i] & 1;
  return keys;
}

// Prints the facts one per line; the rate line also shows frames per second as numerator divided
// by denominator, so 30000/1001 prints 29.970 fps.
void PrintText(const MovieContainer& movie) {
  const MovieHeader& h = movie.header();
  std::printf("version: VXA%c\n", movie.version_letter());
  std::printf("size: %u\n", h.size);
  std::printf("frames: %u\n", h.frame_count);
  std::printf("largest frame: %u\n", h.largest_frame);
  std::printf("index capacity: %u\n", h.index_capacity);
  std::printf("dimensions: %u x %u\n", h.width, h.height);
  std::printf("rate: %u/%u (%.3f fps)\n", h.rate_numerator, h.rate_denominator,
              double(h.rate_numerator) / h.rate_denominator);
  // The scaling mode is the flags' bits under kMovieScalingMask shifted down by 28; the grayscale
  // and alpha words appear only when their flags are set.
  std::printf("flags: 0x%08X%s%s, scaling mode %u\n", h.flags,
              (h.flags & kMovieGrayscale) ? ", grayscale" : "",
              (h.flags & kMovieHasAlpha) ? ", alpha" : "", (h.flags & kMovieScalingMask) >> 28);
  std::printf("open flags: 0x%08X\n", movie.open_flags());
  std::printf("audio tracks: %u\n", h.audio_track_count);
  // Each track's number is its position in tracks(), counted from 0, which is what `vxa decode
  // --track` takes.
  for (size_t t = 0; t < movie.tracks().size(); ++t) {
    const AudioTrack& track = movie.tracks()[t];
    std::printf("  track %zu: identifier %u, decode buffer %u, %u Hz, %u channel(s), %u-bit, %s\n",
                t, track.identifier, track.decode_buffer_size, track.sample_rate(),
                track.channels(), track.bits_per_sample(), TrackVariant(track));
  }
  std::printf("key frames: %u%s\n", KeyFrameCount(movie),
              movie.summary().all_key_frames ? " (all)" : "");
  std::printf("peak data rate: %llu bytes/s at frame %u\n",
              static_cast<unsigned long long>(movie.summary().peak_data_rate),
              movie.summary().peak_frame);
}

// Gives the same facts as PrintText as one JSON object on a single line, with flags and open flags
// as decimal numbers rather than hex.
void PrintJson(const MovieContainer& movie) {
  const MovieHeader& h = movie.header();
  std::printf("{\"version\": \"VXA%c\", \"size\": %u, \"frames\": %u, \"largest_frame\": %u, ",
              movie.version_letter(), h.size, h.frame_count, h.largest_frame);
  std::printf("\"index_capacity\": %u, \"width\": %u, \"height\": %u, ", h.index_capacity, h.width,
              h.height);
  std::printf("\"rate_numerator\": %u, \"rate_denominator\": %u, \"flags\": %u, ", h.rate_numerator,
              h.rate_denominator, h.flags);
  std::printf("\"open_flags\": %u, \"audio_tracks\": [", movie.open_flags());
  for (size_t t = 0; t < movie.tracks().size(); ++t) {
    const AudioTrack& track = movie.tracks()[t];
    // A comma goes before every track object but the first, so no track gives an empty array.
    std::printf("%s{\"identifier\": %u, \"decode_buffer_size\": %u, \"rate\": %u, ",
                t == 0 ? "" : ", ", track.identifier, track.decode_buffer_size,
                track.sample_rate());
    std::printf("\"channels\": %u, \"bits\": %u, \"variant\": \"%s\"}", track.channels(),
                track.bits_per_sample(), TrackVariant(track));
  }
  std::printf("], \"key_frames\": %u, \"all_key_frames\": %s, ", KeyFrameCount(movie),
              movie.summary().all_key_frames ? "true" : "false");
  std::printf("\"peak_data_rate\": %llu, \"peak_frame\": %u}\n",
              static_cast<unsigned long long>(movie.summary().peak_data_rate),
              movie.summary().peak_frame);
}

}  // namespace

// Exits with 2 when the options are not understood, 1 when the movie cannot be opened, 0 after
// printing; --json is the only option and takes no value.
int RunInfo(const Arguments& arguments) {
  const ParsedOptions options = ParseOptions(arguments, {"--json"}, {});
  if (!OptionsUnderstood("info", options)) return 2;
  MovieContainer movie;
  // The open error becomes text, which MovieOpened prints to stderr before failing when it is not
  // empty.
  if (!MovieOpened(ContainerErrorText(OpenMovieArgument(options.movie, &movie)))) return 1;
  if (options.flags.count("--json")) {
    PrintJson(movie);
  } else {
    PrintText(movie);
  }
  return 0;
}

}  // namespace vx
