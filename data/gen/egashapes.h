// The EGA forms of our 256-colour pictures: the colour map "!eg0" that pairs
// every palette colour with the two EGA colours whose checkerboard comes
// nearest to it, and the four-plane shapes made through it, dithered exactly
// as the EGA build converts a 256-colour file when it loads one.
#pragma once

#include "datagen.h"

namespace datagen::egashapes {

constexpr const char* mapkey = "!eg0";

// 256 bytes: for index i the colour of even places in the high nibble, of
// odd places in the low one. Index 255, the key colour of masks and keyed
// pictures, is colour 15 in both, so that an AND mask keeps what it covers.
bytes colourmap(const bytes& rgb768);

// A 256-colour shape item (16-byte header, then width x height indices) as
// an EGA shape: width in bytes, one block per plane; `bycolumns` stores the
// four blocks column by column and marks them so in plane byte 14.
bytes convert(const bytes& item, const bytes& map, bool bycolumns);

}  // namespace datagen::egashapes
