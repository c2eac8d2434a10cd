// Picks a bundle's value tree from how often it will code each of the 16 symbols:
// the shape and map that make the coded values plus the tree's own description
// shortest.
#pragma once

#include <cstdint>

#include "player/encoder/tree_writer.h"

namespace vx {

TreeCoder ChooseTree(const uint32_t (&counts)[16]);

}  // namespace vx
