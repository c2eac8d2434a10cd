// Colours between the movie and the platform's colour dialog. The movie writes RRGGBB (red
// first); the platform's colour value keeps red in its lowest byte (0x00BBGGRR).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace stub {

// The dialog's starting colour from the movie's text: anything but six characters starts at
// black. Six characters that are not all hexadecimal digits raise EConvertError.
uint32_t PlatformColourFromRrggbb(std::string_view text);

// The chosen platform colour as six upper-case hexadecimal digits RRGGBB (bits above the 24
// colour bits are dropped).
std::string RrggbbFromPlatformColour(uint32_t colour);

// The dialog's 16 custom colours, as platform values: black, white, blue, green, red, cyan,
// magenta, yellow, two greys, then the dark blue, green, red, cyan, magenta and yellow.
inline constexpr std::array<uint32_t, 16> kCustomColours = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x666666, 0x999999, 0x660000, 0x006600, 0x000066, 0x666600, 0x660066, 0x006666};

}  // namespace stub
