// Any bytes as the player's option sources: module name, string resource, command line
// and win.ini defaults, split at NUL bytes; then the playback size of what was parsed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "player/options/player_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::string parts[4];
  size_t part = 0;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0 && part < 3) {
      ++part;
    } else {
      parts[part] += static_cast<char>(data[i]);
    }
  }
  const vx::PlayerSettings settings =
      vx::ParsePlayerOptions({parts[0], parts[1], parts[2], parts[3], {1024, 768}});
  const int64_t width = size > 0 ? data[0] * 37 : 0;
  const int64_t height = size > 1 ? data[1] * 29 : 0;
  vx::ComputePlaybackSize(settings.width_request, settings.height_request, {width, height},
                          settings.screen, settings.scaling_mode);
  return 0;
}
