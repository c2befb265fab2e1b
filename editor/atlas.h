// The graphics atlas: one run-length-encoded 32-bit TGA picture from which
// every picture of the editor is copied in 16 x 16 cells.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "editor/gfx/image.h"

namespace quarvel::atlas {

constexpr int cellsize = 16;
// The cells the editor copies from reach this far.
constexpr int minimumwidth = 30 * cellsize, minimumheight = 17 * cellsize;

const gfx::image& atlasimage();

// Reads the atlas file (".tga" appended to a name without a point) from
// the current directory; an empty string when it is good, else the message
// for the user (the atlas is then unchanged).
std::string loadatlas(std::string name);
void freeatlas();

// Decodes a TGA file: the size at offsets 12 and 14, packets from offset 18,
// top row first. An empty string when the packets fill the picture.
std::string decodetga(std::span<const uint8_t> file, gfx::image& picture);

}  // namespace quarvel::atlas
