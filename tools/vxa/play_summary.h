// The texts vxa play prints: one line of what was played, and the playback summary.
#pragma once

#include <cstdint>
#include <cstdio>

#include "player/runtime/movie.h"

namespace vx {

void PrintPlayLine(std::FILE* out, const PlaybackSummary& summary, uint64_t shown,
                   uint64_t skipped, int workers);
void PrintPlaybackSummary(std::FILE* out, const PlaybackSummary& summary);
// The format each played track's device was opened with.
void PrintSoundOutput(std::FILE* out, const Movie& movie);

}  // namespace vx
