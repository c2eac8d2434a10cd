// What the stand-in Flash control needs of a movie: its frame, its background colour and the
// FSCommands its actions raise. Reads "FWS" and "CWS" movies; anything else yields nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace stub::testing {

struct StandInMovie {
  int32_t xmin = 0, xmax = 0, ymin = 0, ymax = 0;  // twips
  uint32_t background = 0xFFFFFF;                  // RRGGBB
  std::vector<std::pair<std::string, std::string>> fscommands;
};

// None when the bytes are no movie. Damaged tags end the reading quietly.
std::optional<StandInMovie> ParseStandInMovie(std::span<const uint8_t> file);

}  // namespace stub::testing
