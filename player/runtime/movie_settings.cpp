// Library-wide settings of the playback core: the last-error text and the values a
// caller sets before an open.
#include <algorithm>
#include <cstring>
#include <mutex>

#include "player/runtime/movie.h"
#include "player/runtime/movie_settings.h"

namespace vx {
namespace {

// Keeps the process-wide last-error text and the settings pending for the next open, with every
// setter and the error writer under one mutex. Setters overwrite fields of pending, and
// TakeOpenSettings hands a copy to an open.
constexpr size_t kMaxErrorLength = 255;

std::mutex settings_mutex;
char last_error[kMaxErrorLength + 1] = "";
PendingOpenSettings pending;

}  // namespace

const char* LastErrorText() { return last_error; }

void SetLastErrorText(const char* text) {
  std::lock_guard<std::mutex> guard(settings_mutex);
  // Text longer than 255 characters is cut, and the last byte is always the terminator.
  std::strncpy(last_error, text, kMaxErrorLength);
  last_error[kMaxErrorLength] = '\0';
}

void SetRateOverride(uint32_t numerator, uint32_t denominator) {
  std::lock_guard<std::mutex> guard(settings_mutex);
  pending.rate_set = true;
  pending.rate_numerator = numerator;
  pending.rate_denominator = denominator;
}

void SetSoundTracks(uint32_t count, const uint32_t* identifiers) {
  std::lock_guard<std::mutex> guard(settings_mutex);
  // At most kMaxSoundTracks identifiers are copied.
  pending.track_count = std::min(count, kMaxSoundTracks);
  std::copy(identifiers, identifiers + pending.track_count, pending.track_identifiers);
}

void SetReadBufferSize(uint32_t bytes) {
  std::lock_guard<std::mutex> guard(settings_mutex);
  pending.read_buffer_size = bytes;
}

void SetSimulatedReadSpeed(uint32_t bytes_per_second) {
  std::lock_guard<std::mutex> guard(settings_mutex);
  pending.simulated_speed = bytes_per_second;
}

void InstallMovieSourceOpener(MovieSourceOpener opener) {
  std::lock_guard<std::mutex> guard(settings_mutex);
  pending.source_opener = opener;
}

PendingOpenSettings TakeOpenSettings(uint32_t flags) {
  std::lock_guard<std::mutex> guard(settings_mutex);
  PendingOpenSettings taken = pending;
  // A rate override lasts only until an open that uses it.
  if (flags & kOpenRateOverride) pending.rate_set = false;
  if (!(flags & kOpenTrackList)) {
    // Without a track list, both the copy and the pending settings fall back to identifier 0
    // alone.
    pending.track_count = 1;
    pending.track_identifiers[0] = 0;
    taken.track_count = 1;
    taken.track_identifiers[0] = 0;
  }
  return taken;
}

}  // namespace vx
