// The pictures of 2D shape files as the shape writers build them: a shape
// of one byte a pixel, and its item with the 16-byte header, its pixels in
// rows or in the stored order of its layout code.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "datagen.h"

namespace datagen {

struct picture {
  std::string key;
  uint16_t width = 0, height = 0;
  int16_t hotx = 0, hoty = 0;
  uint8_t layout = 0;
  bytes pixels;  // rows
  int16_t posx = 0, posy = 0;  // stored position
};

bytes shapeitem(const picture& p, bool stored);

// A palette source of data/src/shapes: 768 bytes, red, green and blue of
// each index from 0 to 63.
bytes readpalette(const std::filesystem::path& path);

}  // namespace datagen
