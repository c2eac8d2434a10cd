// The command line of `vxa encode`. Each --wav starts an audio track; the
// --track-id, --audio-variant and --audio-quality options after it set that track.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "player/encoder/movie_audio.h"
#include "player/encoder/movie_encoder.h"
#include "tools/vxa/subcommands.h"

namespace vx {

struct EncodeOptions {
  std::string input, output, alpha_input, stats_path;
  uint32_t rate_numerator = 0, rate_denominator = 0;  // 0: the input's rate
  bool key_interval_given = false;
  bool verbose = false;
  EncoderSettings settings;
  std::vector<AudioTrackSettings> tracks;
  std::string error;  // empty when the arguments were understood
};

EncodeOptions ParseEncodeOptions(const Arguments& arguments);

extern const char kEncodeUsage[];
extern const char kEncodeHelp[];

}  // namespace vx
