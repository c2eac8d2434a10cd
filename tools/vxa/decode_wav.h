// The audio half of `vxa decode`: --wav OUT.wav [--track INDEX].
//
// With --track, that track (its index in the movie's track table, from 0) goes to
// OUT.wav. Without it every playable track is written: the only one to OUT.wav, or,
// when there are several, each to OUT.INDEX.wav ("music.wav" gives "music.0.wav",
// "music.2.wav", ...). Every file is 16-bit PCM at the track's own rate and channels.
#pragma once

#include <string>

#include "player/runtime/container.h"
#include "tools/vxa/options.h"

namespace vx {

// The exit code: 0 when every file was written, 1 on a failure (reported on stderr),
// 2 when the options are wrong. A movie cut short still gives every track's file, a valid
// WAV of the sound before the first frame that cannot be read, and exit code 1.
int DecodeWavOutputs(const MovieContainer& movie, const ParsedOptions& options);

// OUT.wav with the track index before the extension: "a/music.wav", 2 -> "a/music.2.wav".
std::string TrackWavPath(const std::string& path, uint32_t track_index);

}  // namespace vx
