/*
 * Keeps the tile catalogue in memory and answers questions about a tile code from it.
 * readcatalogue fetches the bytes; parsecatalogue checks them in a local copy, which replaces the
 * shared one once each tile has passed.
 */
#include "editor/catalogue.h"

#include <cstring>

#include "editor/paths.h"

namespace quarvel::catalogue {

namespace {

struct cataloguestate {
  tilecatalogue current{};
};
cataloguestate state;

bool sizeok(const tilerecord& r) { return r.width <= 2 && r.height <= 2; }

}  // namespace

const tilecatalogue& catalogue() { return state.current; }

std::string parsecatalogue(std::span<const uint8_t> file) {
  std::string problem = std::string(filename) + " is not a tile catalogue: ";
  if (file.size() != sizeof(tilecatalogue))
    return problem + std::to_string(file.size()) + " bytes, not " + std::to_string(sizeof(tilecatalogue));
  tilecatalogue read;
  // The structure holds nothing but bytes, so it has no padding and a file of the exact size can
  // be copied straight over it.
  std::memcpy(&read, file.data(), sizeof read);
  for (const tilerecord& r : read.tiles)
    if (!sizeok(r)) return problem + "a piece larger than two cells";
  state.current = read;
  return "";
}

std::string readcatalogue() {
  std::vector<uint8_t> file;
  if (!paths::readwhole(filename, file, sizeof(tilecatalogue) + 1))
    return "Cannot read the tile catalogue " + std::string(filename);
  return parsecatalogue(file);
}

// Loading refuses sizes above 2, and a size of 0 counts as one cell.
bool wide(uint8_t code) { return state.current.tiles[code].width >= 2; }
bool high(uint8_t code) { return state.current.tiles[code].height >= 2; }

std::string tilename(uint8_t code) {
  std::string name(state.current.tiles[code].name, namelength);
  size_t first = name.find_first_not_of(' ');
  // A name of blanks alone has no first letter and gives an empty string.
  if (first == std::string::npos) return "";
  return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

}  // namespace quarvel::catalogue
