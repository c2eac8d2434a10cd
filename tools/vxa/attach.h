// vxa attach: a player that carries its own movie. The movie is appended to the player's
// file, and ":" + the movie's offset is written over the front of the run of "~" that the
// player keeps in string resource 16, so that the player finds it as its first name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vx {

inline constexpr uint32_t kPlayerOptionString = 16;

// Appends `movie` to `player` and writes the name into the option string. False with
// `error` set (and `player` unchanged) when the player has no room for it.
bool AttachMovie(std::vector<uint8_t>* player, const std::vector<uint8_t>& movie,
                 std::string* error);

}  // namespace vx
