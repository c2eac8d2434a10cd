// vxa decode: the pictures of a movie as a YUV4MPEG2 stream, and optionally its
// alpha plane as a second, grey one, or as PNG files the way the player shows them; its
// audio tracks as WAV files (decode_wav.h).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tools/vxa/convert_png_frames.h"
#include "tools/vxa/decode_wav.h"
#include "tools/vxa/movie_session.h"
#include "tools/vxa/options.h"
#include "tools/vxa/subcommands.h"
#include "tools/vxa/terminal.h"
#include "tools/vxa/y4m_writer.h"

namespace vx {

namespace {

// Hands over the plane's samples together with its pitch, as stored in the picture.
Y4mPlane PlaneOf(const Picture& picture, int index) {
  return {picture.planes[index].samples, picture.planes[index].pitch};
}

// Five zero-padded digits keep the files in order when sorted by name: frame 7 gives
// frame_00007.png.
std::string PngName(uint32_t n) {
  char name[32];
  std::snprintf(name, sizeof name, "frame_%05u.png", n);
  return name;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "vxa decode: %s\n", message.c_str());
  return 1;
}

}  // namespace

int RunDecode(const Arguments& arguments) {
  ParsedOptions options = ParseOptions(
      arguments, {}, {"-o", "--alpha", "--frames", "--wav", "--track", "--png", "--cpu"});
  const bool want_y4m = options.values.count("-o") != 0;
  const bool want_png = options.values.count("--png") != 0;
  const bool want_pictures = want_y4m || want_png;
  const bool want_sound = options.values.count("--wav") != 0;
  // At least one output is needed; an earlier parse error is kept in place of this one.
  if (options.error.empty() && !want_pictures && !want_sound) {
    options.error = "-o OUT.y4m, --png DIR or --wav OUT.wav is required";
  }
  std::optional<CpuLevel> level;
  // The CPU option is only checked while no error is pending, so the first problem found is the
  // one reported.
  if (options.error.empty()) options.error = ParseCpuOption(options, &level);
  if (!OptionsUnderstood("decode", options)) return 2;
  const ForcedCpuLevel forced_level(level);
  MovieSession session;
  if (!MovieOpened(session.Open(options.movie))) return 1;
  if (want_sound) {
    const int status = DecodeWavOutputs(session.movie(), options);
    // Sound is written before any picture; an audio failure stops the run, and with no picture
    // output the audio exit code is the result.
    if (status != 0 || !want_pictures) return status;
  }
  const MovieHeader& header = session.movie().header();
  const bool want_alpha = options.values.count("--alpha") != 0;
  if (want_alpha && !(header.flags & kMovieHasAlpha)) return Fail("the movie has no alpha plane");
  uint32_t frames = header.frame_count;
  // --frames can only shorten the run; text that is not a number parses as 0, so no frame is
  // decoded.
  if (options.values.count("--frames")) {
    frames = std::min<uint32_t>(frames,
                                std::strtoul(options.values.at("--frames").c_str(), nullptr, 10));
  }

  const bool mono = (header.flags & kMovieGrayscale) != 0;
  Y4mWriter pictures;
  Y4mWriter alpha;
  if (want_y4m && !pictures.Open(options.values.at("-o"), header.width, header.height,
                                 header.rate_numerator, header.rate_denominator, mono)) {
    return Fail("cannot create " + options.values.at("-o"));
  }
  // The alpha stream is always opened as monochrome, with the alpha plane written as its luma.
  if (want_alpha && !alpha.Open(options.values.at("--alpha"), header.width, header.height,
                                header.rate_numerator, header.rate_denominator, true)) {
    return Fail("cannot create " + options.values.at("--alpha"));
  }
  // Older versions store Cb first, the others Cr first.
  const bool cb_first = (session.movie().open_flags() & kOpenSwappedChroma) != 0;
  // The plane indices turn the stored chroma order into Cb and Cr, so the Y4M output always has Cb
  // before Cr.
  const int cb = cb_first ? kFirstChromaPlane : kSecondChromaPlane;
  const int cr = cb_first ? kSecondChromaPlane : kFirstChromaPlane;
  std::string png_directory;
  if (want_png) {
    png_directory = options.values.at("--png");
    std::error_code error;
    // A failure to create the directory is ignored here; it surfaces as the first PNG that cannot
    // be written.
    std::filesystem::create_directories(png_directory, error);
  }
  std::vector<uint8_t> rgb;
  // Progress is shown only when stderr is a terminal, so redirected output gets no carriage-return
  // lines.
  const bool progress = StderrIsTerminal();
  // Frames are numbered from 1, and the PNG names use the same numbers.
  for (uint32_t n = 1; n <= frames; ++n) {
    int changed = 0;
    // The alpha plane is decoded only when --alpha was given.
    if (!session.DecodeFrame(n, want_alpha ? kDecodeAlpha : 0, nullptr, &changed)) {
      return Fail("frame " + std::to_string(n) + " cannot be read");
    }
    const Picture& picture = session.current();
    if ((want_y4m && !pictures.WriteFrame(PlaneOf(picture, kLumaPlane), PlaneOf(picture, cb),
                                          PlaneOf(picture, cr))) ||
        (want_alpha && !alpha.WriteFrame(PlaneOf(picture, kAlphaPlane), {}, {}))) {
      return Fail("cannot write the output");
    }
    // rgb lives outside the loop and is handed to every call.
    if (want_png &&
        !WritePngFrame(session.pictures(), header.width, header.height, header.flags,
                       session.movie().open_flags(), png_directory + "/" + PngName(n), &rgb)) {
      return Fail("cannot write " + png_directory + "/" + PngName(n));
    }
    // The carriage return redraws the same line for each frame; the newline after the loop ends
    // it.
    if (progress) std::fprintf(stderr, "\rframe %u of %u", n, frames);
  }
  if (progress) std::fprintf(stderr, "\n");
  return 0;
}

}  // namespace vx
