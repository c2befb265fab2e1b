// The tile catalogue "xlation.dat": every tile and terrain code's picture in
// the atlas, its size in map cells and its name, and the palette pages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace quarvel::catalogue {

constexpr const char* filename = "xlation.dat";
constexpr int tilecodes = 256, terraincodes = 19;
constexpr int pages = 12, palettesize = 6;
constexpr int namelength = 17;

struct tilerecord {
  uint8_t column, row;   // the atlas cell of the top-left quarter
  uint8_t width, height; // in map cells, 1 or 2
  char name[namelength];  // padded with blanks
};
static_assert(sizeof(tilerecord) == 21);
static_assert(offsetof(tilerecord, name) == 4);

struct tilecatalogue {
  tilerecord tiles[tilecodes];
  tilerecord terrains[terraincodes];
  uint8_t layout[pages][palettesize][palettesize];  // [page][row][column]: the code picked
};
static_assert(sizeof(tilecatalogue) == 6207);
static_assert(offsetof(tilecatalogue, terrains) == 5376);
static_assert(offsetof(tilecatalogue, layout) == 5775);

const tilecatalogue& catalogue();

// Reads "xlation.dat" from the current directory; an empty string when it
// is good, else the message for the user (the catalogue is then unchanged).
std::string readcatalogue();
// The same from bytes in memory.
std::string parsecatalogue(std::span<const uint8_t> file);

// A code is wide or high when its catalogue size is 2 or more.
bool wide(uint8_t code);
bool high(uint8_t code);
// The name without its padding.
std::string tilename(uint8_t code);

}  // namespace quarvel::catalogue
