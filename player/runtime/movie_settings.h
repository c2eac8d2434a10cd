// The settings an open consumes, taken in one piece.
#pragma once

#include <cstdint>

#include "player/runtime/movie.h"

namespace vx {

struct PendingOpenSettings {
  bool rate_set = false;
  uint32_t rate_numerator = 0, rate_denominator = 0;
  uint32_t track_count = 1;
  uint32_t track_identifiers[kMaxSoundTracks] = {};
  uint32_t read_buffer_size = 0;
  uint32_t simulated_speed = 0;
  MovieSourceOpener source_opener = nullptr;
};

// A copy of the settings; the rate override is consumed when `flags` use it, and
// without kOpenTrackList the track list becomes track identifier 0 alone.
PendingOpenSettings TakeOpenSettings(uint32_t flags);

}  // namespace vx
