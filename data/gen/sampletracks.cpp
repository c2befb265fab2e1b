// Sample tracks: each data/src/track/NAME.txt becomes NAME.trk. The source
// draws the tile grid from grid row 0 (the far end, highest z) as 30 short
// piece names a row ("." empty, "-" a further cell of the piece to its left,
// above or above-left), then the terrain grid as 30 characters a row.
#include <algorithm>
#include <cstring>
#include <map>
#include <sstream>

#include "datagen.h"
#include "piecenames.h"
#include "race/piecetable.h"

namespace datagen {
namespace {

constexpr int grid = 30;
// 900 tile bytes, the background at 900, 900 terrain bytes from 901 and a last byte at 1801.
constexpr size_t blockbytes = 1802;
constexpr size_t backgroundat = 900;
constexpr size_t terrainat = 901;
constexpr size_t trailingat = 1801;
constexpr uint8_t trailingbyte = 150;

struct source {
  int background = 4;
  std::vector<std::vector<std::string>> tiles;
  std::vector<std::string> terrain;
};

// A set pointer says which grid is being filled. Until that grid has 30 rows a line is taken as a
// row, whatever its first word; after that the keywords count again, so the grids may come in
// either order.
source readsource(const std::filesystem::path& path) {
  std::istringstream in(readtext(path));
  source s;
  std::vector<std::vector<std::string>>* tilerows = nullptr;
  std::vector<std::string>* terrainrows = nullptr;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string where = path.string() + ":" + std::to_string(number);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Skipped before a line can count as a row, so blank and "#" lines may stand inside a grid,
    // and a terrain row cannot begin with "#".
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::vector<std::string> row;
    for (std::string w; words >> w;) row.push_back(w);
    if (tilerows && tilerows->size() < grid) {
      if (row.size() != grid) fail(where + ": a tile row has 30 names");
      tilerows->push_back(row);
    } else if (terrainrows && terrainrows->size() < grid) {
      if (line.size() != grid) fail(where + ": a terrain row has 30 characters");
      terrainrows->push_back(line);
    } else if (row[0] == "background" && row.size() == 2) {
      s.background = std::stoi(row[1]);
    } else if (row[0] == "tiles") {
      tilerows = &s.tiles, terrainrows = nullptr;
    } else if (row[0] == "terrain") {
      terrainrows = &s.terrain, tilerows = nullptr;
    } else {
      fail(where + ": expected background, tiles or terrain");
    }
  }
  // Also catches a source that ends inside a grid; readgrids indexes 30 by 30 cells without
  // testing the sizes.
  if (s.tiles.size() != grid || s.terrain.size() != grid) fail(path.string() + ": both grids need 30 rows");
  return s;
}

// Tile and terrain codes by grid row and column.
struct grids {
  uint8_t tile[grid][grid] = {};
  uint8_t terrain[grid][grid] = {};
};

// Writes the code at the piece's own cell and filler codes in its further ones. Claiming a cell
// clears its mark in covered, so two pieces cannot share one "-".
void placepiece(grids& g, std::vector<std::vector<bool>>& covered, int r, int c, uint8_t code,
                const std::string& where) {
  namespace pt = race::piecetable;
  uint8_t cells = pt::piece(code).cells;
  g.tile[r][c] = code;
  auto cover = [&](int dr, int dc, uint8_t filler) {
    // The bounds come first, so covered is not read outside the grid: a two-column piece in column
    // 29 fails here.
    if (r + dr >= grid || c + dc >= grid || !covered[r + dr][c + dc])
      fail(where + ": the piece needs \"-\" in its further cells");
    covered[r + dr][c + dc] = false;
    g.tile[r + dr][c + dc] = filler;
  };
  if (cells & pt::tworows) cover(1, 0, pt::fillerbelow);
  if (cells & pt::twocolumns) cover(0, 1, pt::fillerright);
  if (cells == (pt::tworows | pt::twocolumns)) cover(1, 1, pt::fillerdiagonal);
}

grids readgrids(const source& s, const std::filesystem::path& path) {
  grids g;
  std::vector<std::vector<bool>> covered(grid, std::vector<bool>(grid, false));
  // The marks have to be complete before the first piece is placed, as a piece looks at the row
  // below and the column to its right.
  for (int r = 0; r < grid; ++r)
    for (int c = 0; c < grid; ++c) covered[r][c] = s.tiles[r][c] == "-";
  for (int r = 0; r < grid; ++r) {
    for (int c = 0; c < grid; ++c) {
      const std::string& name = s.tiles[r][c];
      const std::string where = path.string() + ": row " + std::to_string(r) + " column " + std::to_string(c);
      // A "-" that belongs to a piece already holds its filler here, since the scan met the piece
      // above or to the left first. A "." keeps the initial 0.
      if (name != "." && name != "-") {
        auto found = piecenames().find(name);
        if (found == piecenames().end()) fail(where + ": no piece \"" + name + "\"");
        placepiece(g, covered, r, c, found->second, where);
      }
      // The position in terraincharacters is the code, so its third character gives 2. The test
      // for 0 is needed because strchr also finds the terminating NUL.
      const char* t = std::strchr(terraincharacters, s.terrain[r][c]);
      if (t == nullptr || *t == 0) fail(where + ": no terrain '" + std::string(1, s.terrain[r][c]) + "'");
      g.terrain[r][c] = static_cast<uint8_t>(t - terraincharacters);
    }
  }
  for (int r = 0; r < grid; ++r)
    for (int c = 0; c < grid; ++c)
      if (covered[r][c]) fail(path.string() + ": a \"-\" at row " + std::to_string(r) + " column " + std::to_string(c) + " belongs to no piece");
  return g;
}

bytes trackblock(const source& s, const grids& g) {
  bytes block(blockbytes, 0);
  // Row 0, column 5 lands at 29 * 30 + 5 = 875 in the tile layer and at 901 + 5 = 906 in the
  // terrain layer.
  for (int r = 0; r < grid; ++r)
    for (int c = 0; c < grid; ++c) {
      // The tile layer runs from grid row 29, the terrain layer from row 0.
      block[(grid - 1 - r) * grid + c] = g.tile[r][c];
      block[terrainat + r * grid + c] = g.terrain[r][c];
    }
  block[backgroundat] = static_cast<uint8_t>(s.background);
  block[trailingat] = trailingbyte;
  return block;
}

void writesampletracks(const context& c) {
  for (const auto& path : textsources(c.sources / "track")) {
    source s = readsource(path);
    std::string name = path.stem().string();
    std::transform(name.begin(), name.end(), name.begin(), ::toupper);
    writefile(c, name + ".trk", trackblock(s, readgrids(s, path)));
  }
}

const writer sampletracks("sampletracks", 21, writesampletracks);

}  // namespace
}  // namespace datagen
