// The short names by which the sources of tracks and of the built-in
// editor's palette name the pieces ("rd0", "st2", "fin1"), and the
// characters of the terrain codes.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace datagen {

// Terrain codes 0..18, one character each.
constexpr const char* terraincharacters = ".~abcd#nwse1234UVWX";

// Piece names by tile code: a family and a variant digit.
const std::map<std::string, uint8_t>& piecenames();

}  // namespace datagen
