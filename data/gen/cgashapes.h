// The CGA forms of our 256-colour pictures: the colour map "!cg0" that gives
// every palette colour the 2 x 2 cell of the four CGA colours (black, cyan,
// magenta, grey, as the build sets them) whose mix comes nearest to it, and
// the shapes made through it, four pixels a byte, dithered exactly as the
// CGA build converts a 256-colour file when it loads one.
#pragma once

#include "datagen.h"

namespace datagen::cgashapes {

constexpr const char* mapkey = "!cg0";

// 256 bytes: for index i the cell's colours in bits 7-6 (even row, even
// column), 5-4 (even row, odd column), 3-2 and 1-0 (odd row). Index 255,
// the key colour of masks and keyed pictures, is colour 3 throughout, so
// that an AND mask keeps what it covers.
bytes colourmap(const bytes& rgb768);

// A 256-colour shape item (16-byte header, then width x height indices, the
// width a multiple of 4) as a CGA shape in rows: width in bytes, the rows'
// cells by the parity of the row counted from the stored y.
bytes convert(const bytes& item, const bytes& map);

}  // namespace datagen::cgashapes
