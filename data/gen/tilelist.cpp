/*
 * Parses tiles.txt into a map from tile code to look and name, stopping at a bad line, then checks
 * that the set is complete.
 */
#include "tilelist.h"

#include <sstream>

namespace datagen::tilelist {

std::map<int, tile> readtiles(const context& c) {
  std::map<int, tile> tiles;
  std::istringstream lines(readtext(c.sources / "editor" / "tiles.txt"));
  std::string line;
  for (int lineno = 1; std::getline(lines, line); ++lineno) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string code, look, name;
    words >> code >> look;
    std::getline(words >> std::ws, name);
    std::string where = "tiles.txt line " + std::to_string(lineno);
    int k = number(code, where);
    if (k < 1 || k > 181 || name.empty() || name.size() > 16) fail(where + ": a code 1 to 181 and a name of 1 to 16 characters");
    tiles[k] = {look, name};
  }
  // Keys are distinct and already range-checked, so 181 entries prove that no code is missing.
  if (tiles.size() != 181) fail("tiles.txt must name the codes 1 to 181");
  return tiles;
}

}  // namespace datagen::tilelist
