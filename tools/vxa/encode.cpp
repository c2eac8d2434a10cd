// vxa encode: a movie from a YUV4MPEG2 stream (and optionally an alpha stream and WAV
// sound), one picture at a time, so that memory stays the same however long the clip.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "player/encoder/movie_audio.h"
#include "player/encoder/movie_encoder.h"
#include "player/encoder/movie_file_writer.h"
#include "player/encoder/movie_writer.h"
#include "tools/vxa/convert_y4m_reader.h"
#include "tools/vxa/encode_options.h"
#include "tools/vxa/encode_report.h"
#include "tools/vxa/subcommands.h"
#include "tools/vxa/terminal.h"

namespace vx {

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "vxa encode: %s\n", message.c_str());
  return 1;
}

// An input stream opened and its header read.
struct Input {
  // file is declared before reader, so it is built first and destroyed after the reader that
  // points at it.
  std::ifstream file;
  Y4mReader reader;
  std::string Open(const std::string& path) {
    file.open(path, std::ios::binary);
    if (!file) return "cannot open " + path;
    const std::string error = reader.Open(file);
    // Header errors are prefixed with the path, so the message shows which input failed.
    return error.empty() ? "" : path + ": " + error;
  }
};

// The number of pictures in `path`, read once ahead so that the index can be laid out.
std::string CountPictures(const std::string& path, uint32_t* count) {
  // A separate Input is used, so the counting pass does not disturb the stream that is later
  // encoded; the input file is read twice in all.
  Input input;
  if (std::string error = input.Open(path); !error.empty()) return error;
  std::string error;
  // Skip reads no samples into memory; the loop ends at the clean end of the stream or on damage.
  for (*count = 0; input.reader.Skip(&error); ++*count) {
    // The check comes before the count grows, so kMaxIndexCapacity pictures are accepted and one
    // more is refused.
    if (*count == kMaxIndexCapacity) return path + ": more than 1,000,000 pictures";
  }
  if (!error.empty()) return path + ": " + error;
  // A stream with a header but no picture is refused as well.
  return *count == 0 ? path + ": no pictures" : "";
}

}  // namespace

int RunEncode(const Arguments& arguments) {
  // --help is looked for anywhere before any parsing, so it wins over errors elsewhere on the
  // line.
  for (const std::string& argument : arguments) {
    if (argument == "--help" || argument == "-h") {
      std::printf("usage: vxa encode %s\n%s", kEncodeUsage, kEncodeHelp);
      return 0;
    }
  }
  EncodeOptions options = ParseEncodeOptions(arguments);
  if (!options.error.empty()) {
    std::fprintf(stderr, "vxa encode: %s\nusage: vxa encode %s (--help tells more)\n",
                 options.error.c_str(), kEncodeUsage);
    return 2;
  }
  uint32_t pictures = 0;
  if (std::string error = CountPictures(options.input, &pictures); !error.empty()) {
    return Fail(error);
  }
  Input input, alpha;
  if (std::string error = input.Open(options.input); !error.empty()) return Fail(error);
  const bool with_alpha = !options.alpha_input.empty();
  if (with_alpha) {
    if (std::string error = alpha.Open(options.alpha_input); !error.empty()) return Fail(error);
    // Only the size must match; the alpha stream's colour format is not checked, since only its
    // luma is used.
    if (alpha.reader.width() != input.reader.width() ||
        alpha.reader.height() != input.reader.height()) {
      return Fail("the alpha stream's size differs from the picture stream's");
    }
  }
  EncoderSettings& settings = options.settings;
  settings.format.width = input.reader.width();
  settings.format.height = input.reader.height();
  // A Cmono input makes the movie grayscale even without --gray.
  settings.format.gray = settings.format.gray || input.reader.mono();
  settings.format.alpha = with_alpha;
  if (settings.format.width > kMaxFrameDimension || settings.format.height > kMaxFrameDimension) {
    return Fail("pictures are at most 32767 samples wide and high");
  }
  // A zero numerator means no --rate was given, so the header's rate is used, 25/1 when the header
  // has none.
  if (options.rate_numerator == 0) {
    options.rate_numerator = input.reader.rate_numerator();
    options.rate_denominator = input.reader.rate_denominator();
  }
  // 30000/1001 gives about 29.97 frames per second.
  settings.frames_per_second = double(options.rate_numerator) / options.rate_denominator;
  settings.frame_count = pictures;

  std::vector<MovieAudioTrack> tracks(options.tracks.size());
  for (size_t k = 0; k < tracks.size(); ++k) {
    if (std::string error = tracks[k].Open(options.tracks[k]); !error.empty()) return Fail(error);
  }
  // The header gets the exact rational rate, not the rounded double.
  MovieFileWriter writer(StartMovieHeader(settings.format.version, settings.format.width,
                                          settings.format.height, options.rate_numerator,
                                          options.rate_denominator, settings.format.movie_flags()));
  // Both counts are known before the first frame: the pictures from the counting pass, the tracks
  // from the --wav options.
  if (std::string error = writer.Open(options.output, uint32_t(tracks.size()), pictures);
      !error.empty()) {
    return Fail(error);
  }
  EncodeReport report(pictures, settings.frames_per_second, StderrIsTerminal(), options.verbose);
  if (!options.stats_path.empty()) {
    if (std::string error = report.OpenStats(options.stats_path); !error.empty()) {
      return Fail(error);
    }
  }

  MovieEncoder encoder(settings);
  // These are refilled for every picture, so memory holds one picture's worth.
  Y4mPicture picture, alpha_picture;
  std::vector<std::vector<uint8_t>> packets(tracks.size());
  std::string error;
  for (uint32_t n = 0; n < pictures; ++n) {
    if (!input.reader.Next(&picture, &error)) return Fail(options.input + ": " + error);
    // Alpha pictures are read in step with the main ones; running out early is reported as fewer
    // pictures.
    if (with_alpha && !alpha.reader.Next(&alpha_picture, &error)) {
      return Fail(options.alpha_input + ": " + (error.empty() ? "fewer pictures" : error));
    }
    // Only the alpha stream's luma is passed on; its chroma planes are read but go no further.
    SourcePicture source{picture.luma.data(), picture.cb.data(), picture.cr.data(),
                         with_alpha ? alpha_picture.luma.data() : nullptr};
    // The sound does not hang on the pictures; coded first, it is counted in the data
    // rate that the frame's video must keep.
    for (size_t k = 0; k < tracks.size(); ++k) {
      // Each track's packet for frame n is cut using the same rational frame rate as the video,
      // with the final picture flagged.
      packets[k] =
          tracks[k].Packet(n, options.rate_numerator, options.rate_denominator, n + 1 == pictures);
    }
    const EncodedFrame frame = encoder.Encode(source, AudioPartSize(packets));
    const std::vector<uint8_t> bytes = AssembleFrame(packets, frame.video);
    if (std::string failure = writer.AddFrame(bytes, frame.key); !failure.empty()) {
      return Fail(failure);
    }
    report.Frame(n, frame, bytes.size());
  }
  // The track table is built after the last frame and handed to Finish.
  std::vector<AudioTrack> table;
  for (const MovieAudioTrack& track : tracks) table.push_back(track.Track());
  if (std::string failure = writer.Finish(table); !failure.empty()) return Fail(failure);
  report.Finish(writer.size());
  // The warning quotes the fullest one-second window, which the report tracked frame by frame.
  if (encoder.overshoot()) {
    std::fprintf(stderr,
                 "vxa encode: warning: %.0f bytes/s is below what these pictures can be coded "
                 "in: frames coded as coarsely as the format allows still filled a second with "
                 "%llu bytes, about the smallest data rate reachable\n",
                 settings.bytes_per_second, (unsigned long long)report.fullest_second());
  }
  return 0;
}

}  // namespace vx
