/*
 * Turns the encode command line into EncodeOptions and holds its usage and help texts.
 * ParseEncodeOptions walks the arguments once. It sets the two bare flags directly, hands each
 * name in kValued the next argument through Apply, and takes the single non-option argument as the
 * input. The first problem stops the walk and stays in options.error; only when there is none are
 * the input, the output and the --bitrate/--quality clash checked. Per-track options change the
 * track added by the latest --wav, so their position on the line matters.
 */
#include "tools/vxa/encode_options.h"

#include <charconv>
#include <cstdlib>

namespace vx {

const char kEncodeUsage[] =
    "IN.y4m -o OUT.vxa [--rate N/D] [--bitrate BYTES_PER_S | --quality Q] [--keyint N] "
    "[--version i|h|g|f] [--alpha ALPHA.y4m] [--gray] [--preset fast|good|best|exhaustive] "
    "[--wav IN.wav [--track-id N] [--audio-variant rdft|dct] [--audio-quality DB]]... "
    "[--stats FILE.csv] [--verbose]";

const char kEncodeHelp[] =
    "  --rate N/D         frame rate (default: the input's, else 25/1)\n"
    "  --bitrate B        aim at B bytes per second over every one-second window\n"
    "  --quality Q        constant quality 0-100 (default 70) when no --bitrate is given\n"
    "  --keyint N         a key frame at least every N frames (default 250; scene cuts add more)\n"
    "  --version V        container version: i (default), h, g or f (older layouts)\n"
    "  --alpha A.y4m      alpha plane from the luma of a second stream of the same size\n"
    "  --gray             grayscale movie (also for Cmono input)\n"
    "  --preset P         fast, good (default) or best; exhaustive tries every block type\n"
    "                     and quantiser: very slow, it shows how far the format can go\n"
    "  --wav W.wav        an audio track from 16-bit PCM, mono or stereo; after it:\n"
    "    --track-id N       the track's identifier (default: its number from 0)\n"
    "    --audio-variant V  rdft (default) or dct\n"
    "    --audio-quality DB wanted signal-to-noise ratio per band (default 40)\n"
    "  --stats FILE.csv   per-frame figures as CSV: size, quantiser, PSNR, and per block kind\n"
    "                     the blocks, the bits reckoned for them and the error they leave\n"
    "  --verbose          a line per frame on standard error\n";

namespace {

bool ParseNumber(const std::string& text, double* value) {
  char* end = nullptr;
  *value = std::strtod(text.c_str(), &end);
  // The whole text must be consumed, so "100k" and an empty string are refused, while forms such
  // as "1e3" pass.
  return !text.empty() && end == text.c_str() + text.size();
}

bool ParseCount(const std::string& text, uint32_t* value) {
  // from_chars takes no sign for an unsigned value, so "-1" and "+1" fail, as do values beyond 32
  // bits.
  const auto [rest, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return error == std::errc() && rest == text.data() + text.size();
}

bool ParseRate(const std::string& text, uint32_t* numerator, uint32_t* denominator) {
  const size_t slash = text.find('/');
  *denominator = 1;
  // Without a slash the denominator stays 1, so "25" gives 25/1.
  if (slash == std::string::npos) return ParseCount(text, numerator) && *numerator > 0;
  // Both halves must be whole numbers above 0: "30000/1001" passes, while "25/0" and "29.97" fail.
  return ParseCount(text.substr(0, slash), numerator) &&
         ParseCount(text.substr(slash + 1), denominator) && *numerator > 0 && *denominator > 0;
}

// Applies one option that takes a value; returns the problem, empty when understood.
std::string Apply(const std::string& name, const std::string& value, EncodeOptions* options) {
  EncoderSettings& settings = options->settings;
  double number = 0;
  if (name == "-o") {
    options->output = value;
  } else if (name == "--rate") {
    if (!ParseRate(value, &options->rate_numerator, &options->rate_denominator)) {
      return "--rate takes N or N/D";
    }
  } else if (name == "--bitrate") {
    // 100 is the smallest value accepted, and fractions such as 1500.5 pass.
    if (!ParseNumber(value, &number) || number < 100) return "--bitrate takes bytes per second";
    settings.bytes_per_second = number;
  } else if (name == "--quality") {
    if (!ParseNumber(value, &number) || number < 0 || number > 100) {
      return "--quality takes 0 to 100";
    }
    // Giving both --bitrate and --quality sets both fields here; ParseEncodeOptions refuses the
    // pair afterwards.
    settings.quality = number;
  } else if (name == "--keyint") {
    // ParseCount writes straight into key_interval; a refused value still ends the parse, since
    // the error stops it.
    if (!ParseCount(value, &settings.key_interval) || settings.key_interval == 0) {
      return "--keyint takes a frame count of 1 or more";
    }
    options->key_interval_given = true;
  } else if (name == "--version") {
    // One letter from f, g, h or i, stored as the character itself.
    if (value.size() != 1 || std::string("fghi").find(value[0]) == std::string::npos) {
      return "--version takes i, h, g or f";
    }
    settings.format.version = value[0];
  } else if (name == "--alpha") {
    options->alpha_input = value;
  } else if (name == "--preset") {
    const std::optional<EncoderPreset> preset = PresetByName(value);
    if (!preset) return "--preset takes fast, good, best or exhaustive";
    settings.preset = *preset;
  } else if (name == "--stats") {
    options->stats_path = value;
  } else if (name == "--wav") {
    AudioTrackSettings track;
    track.wav_path = value;
    // The identifier defaults to the track's position, so the third --wav gets 2 unless --track-id
    // follows.
    track.identifier = uint32_t(options->tracks.size());
    options->tracks.push_back(track);
  } else if (options->tracks.empty()) {
    return name + " belongs after a --wav";
  } else if (name == "--track-id") {
    // Identifiers are not checked for repeats or gaps.
    if (!ParseCount(value, &options->tracks.back().identifier)) return "--track-id takes a number";
  } else if (name == "--audio-variant") {
    if (value != "rdft" && value != "dct") return "--audio-variant takes rdft or dct";
    options->tracks.back().variant = value == "dct" ? AudioVariant::kDct : AudioVariant::kRdft;
  } else if (name == "--audio-quality") {
    if (!ParseNumber(value, &number) || number < 1 || number > 120) {
      return "--audio-quality takes 1 to 120 (dB)";
    }
    options->tracks.back().snr_db = number;
  }
  return "";
}

}  // namespace

EncodeOptions ParseEncodeOptions(const Arguments& arguments) {
  static const char* const kValued[] = {
      "-o",         "--rate",          "--bitrate",      "--quality", "--keyint",
      "--version",  "--alpha",         "--preset",       "--stats",   "--wav",
      "--track-id", "--audio-variant", "--audio-quality"};
  EncodeOptions options;
  // The default preset is set before the walk, so a later --preset replaces it.
  options.settings.preset = *PresetByName("good");
  bool quality_given = false;
  // The loop stops at the first error, so later arguments are not looked at.
  for (size_t i = 0; i < arguments.size() && options.error.empty(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--gray") {
      options.settings.format.gray = true;
      continue;
    }
    if (argument == "--verbose") {
      options.verbose = true;
      continue;
    }
    bool valued = false;
    // Only exact names match: "--rate=25" is not valued and falls through to the unknown-option
    // error.
    for (const char* name : kValued) valued = valued || argument == name;
    if (valued) {
      // A valued name in last place has nothing left to take.
      if (i + 1 == arguments.size()) {
        options.error = argument + " needs a value";
      } else {
        // Recorded apart from the value, so an explicit --quality is known even when it equals the
        // default.
        quality_given = quality_given || argument == "--quality";
        // ++i consumes the value whatever it looks like, so in "-o -x" the "-x" becomes the output
        // path.
        options.error = Apply(argument, arguments[++i], &options);
      }
    } else if (argument.size() > 1 && argument[0] == '-') {
      options.error = "unknown option " + argument;
    } else if (options.input.empty()) {
      options.input = argument;
    } else {
      options.error = "more than one input given";
    }
  }
  if (!options.error.empty()) return options;
  if (options.input.empty()) {
    options.error = "no input given";
  } else if (options.output.empty()) {
    options.error = "-o OUT.vxa is required";
  } else if (quality_given && options.settings.bytes_per_second > 0) {
    options.error = "--bitrate and --quality exclude each other";
  }
  return options;
}

}  // namespace vx
