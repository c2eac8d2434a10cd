// Where and how wide a display buffer's pixels sit: the snapping of the area's left edge,
// the keeping of a primary-surface area on the screen, the DIB row width and the YV12
// pitch that a frame copy needs.
#pragma once

#include <cstdint>

namespace vx {

struct AreaPlacement {
  int32_t x = 0, y = 0;           // the area's top-left on the screen
  int32_t width = 0, height = 0;  // its size on the screen
  int32_t screen_width = 0, screen_height = 0;
  int bytes_per_pixel = 0;          // of the screen
  bool on_primary_surface = false;  // drawn straight into the screen's memory
};

// The snap step of the area's left edge: 2 pixels at 4 bytes per pixel, 8 at 3, else 4.
int32_t LeftEdgeStep(int bytes_per_pixel);

// Moves the area: a primary-surface area first into the screen, then every area's left
// edge up to the next multiple of the step. A primary-surface area that the step would
// push past the right edge of the screen snaps down instead, so that drawing never runs
// past the end of a screen row.
void PlaceArea(const AreaPlacement& area, int32_t* x, int32_t* y);

// Whether an area lies completely on the screen, as writing into the screen's memory needs.
bool AreaInsideScreen(const AreaPlacement& area);

// The width of a DIB section in pixels: the source row rounded up to whole 32-bit words.
uint32_t DibSectionWidth(uint32_t source_width, int bytes_per_pixel);

// A YV12 pitch must be even, and its half must hold one chroma sample per pixel pair.
bool Yv12PitchFits(int64_t pitch, uint32_t width);

}  // namespace vx
