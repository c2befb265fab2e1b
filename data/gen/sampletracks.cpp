// Sample tracks: each data/src/track/NAME.txt becomes NAME.trk. The source
// draws the tile grid from grid row 0 (the far end, highest z) as 30 short
// piece names a row ("." empty, "-" a further cell of the piece to its left,
// above or above-left), then the terrain grid as 30 characters a row.
#include <algorithm>
#include <cstring>
#include <map>
#include <sstream>

#include "datagen.h"
#include "race/piecetable.h"

namespace datagen {
namespace {

constexpr int grid = 30;
constexpr size_t blockbytes = 1802;
constexpr size_t backgroundat = 900;
constexpr size_t terrainat = 901;
constexpr size_t trailingat = 1801;
constexpr uint8_t trailingbyte = 150;
// Terrain codes 0..18, one character each.
constexpr const char* terraincharacters = ".~abcd#nwse1234UVWX";

const std::map<std::string, uint8_t>& piecenames() {
  static const std::map<std::string, uint8_t> names = {
    {"fin0", 1}, {"rd0", 4}, {"rd1", 5}, {"tu0", 6}, {"tu1", 7}, {"tu2", 8},
    {"tu3", 9}, {"st0", 10}, {"st1", 11}, {"st2", 12}, {"st3", 13}, {"drd0", 14},
    {"drd1", 15}, {"dtu0", 16}, {"dtu1", 17}, {"dtu2", 18}, {"dtu3", 19}, {"dst0", 20},
    {"dst1", 21}, {"dst2", 22}, {"dst3", 23}, {"ird0", 24}, {"ird1", 25}, {"itu0", 26},
    {"itu1", 27}, {"itu2", 28}, {"itu3", 29}, {"ist0", 30}, {"ist1", 31}, {"ist2", 32},
    {"ist3", 33}, {"el0", 34}, {"el1", 35}, {"rmp0", 36}, {"rmp1", 37}, {"rmp2", 38},
    {"rmp3", 39}, {"rbn0", 40}, {"rbn1", 41}, {"rbn2", 42}, {"rbn3", 43}, {"lbn0", 44},
    {"lbn1", 45}, {"lbn2", 46}, {"lbn3", 47}, {"bnk0", 48}, {"bnk1", 49}, {"bnk2", 50},
    {"bnk3", 51}, {"btu0", 52}, {"btu1", 53}, {"btu2", 54}, {"btu3", 55}, {"brg0", 56},
    {"brg1", 57}, {"brg2", 58}, {"brg3", 59}, {"chi0", 60}, {"chi1", 61}, {"chi2", 62},
    {"chi3", 63}, {"lop0", 64}, {"lop1", 65}, {"tun0", 66}, {"tun1", 67}, {"pip0", 68},
    {"pip1", 69}, {"spi0", 70}, {"spi1", 71}, {"spi2", 72}, {"spi3", 73}, {"crs0", 74},
    {"ofl0", 75}, {"ofl1", 76}, {"ofl2", 77}, {"ofl3", 78}, {"ofr0", 79}, {"ofr1", 80},
    {"ofr2", 81}, {"ofr3", 82}, {"hpi0", 83}, {"hpi1", 84}, {"cor0", 85}, {"cor1", 86},
    {"sfl0", 87}, {"sfl1", 88}, {"sfl2", 89}, {"sfl3", 90}, {"sfr0", 91}, {"sfr1", 92},
    {"sfr2", 93}, {"sfr3", 94}, {"srm0", 95}, {"srm1", 96}, {"srm2", 97}, {"srm3", 98},
    {"sel0", 99}, {"sel1", 100}, {"exg0", 101}, {"exg1", 102}, {"esp0", 103}, {"esp1", 104},
    {"est0", 105}, {"est1", 106}, {"est2", 107}, {"est3", 108}, {"wrd0", 109}, {"wrd1", 110},
    {"wrp0", 111}, {"wrp1", 112}, {"wrp2", 113}, {"wrp3", 114}, {"bar0", 115}, {"bar1", 116},
    {"lcl0", 117}, {"lcl1", 118}, {"lcl2", 119}, {"lcl3", 120}, {"rcl0", 121}, {"rcl1", 122},
    {"rcl2", 123}, {"rcl3", 124}, {"dcr0", 125}, {"dfl0", 126}, {"dfl1", 127}, {"dfl2", 128},
    {"dfl3", 129}, {"dfr0", 130}, {"dfr1", 131}, {"dfr2", 132}, {"dfr3", 133}, {"dfn0", 134},
    {"dfn2", 135}, {"dfn1", 136}, {"dfn3", 137}, {"icr0", 138}, {"ifl0", 139}, {"ifl1", 140},
    {"ifl2", 141}, {"ifl3", 142}, {"ifr0", 143}, {"ifr1", 144}, {"ifr2", 145}, {"ifr3", 146},
    {"ifn0", 147}, {"ifn2", 148}, {"ifn1", 149}, {"ifn3", 150}, {"plm0", 151}, {"cac0", 152},
    {"tre0", 153}, {"ten0", 154}, {"gas0", 155}, {"gas1", 156}, {"gas2", 157}, {"gas3", 158},
    {"brn0", 159}, {"brn1", 160}, {"brn2", 161}, {"brn3", 162}, {"ofc0", 163}, {"ofc1", 164},
    {"ofc2", 165}, {"ofc3", 166}, {"wnd0", 167}, {"wnd1", 168}, {"wnd2", 169}, {"wnd3", 170},
    {"bot0", 171}, {"bot1", 172}, {"bot2", 173}, {"bot3", 174}, {"rst0", 175}, {"rst1", 176},
    {"rst2", 177}, {"rst3", 178}, {"fin2", 179}, {"fin1", 180}, {"fin3", 181},
  };
  return names;
}

struct source {
  int background = 4;
  std::vector<std::vector<std::string>> tiles;
  std::vector<std::string> terrain;
};

source readsource(const std::filesystem::path& path) {
  std::istringstream in(readtext(path));
  source s;
  std::vector<std::vector<std::string>>* tilerows = nullptr;
  std::vector<std::string>* terrainrows = nullptr;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string where = path.string() + ":" + std::to_string(number);
    if (!line.empty() && line.back() == '\r') line.pop_back();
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
  if (s.tiles.size() != grid || s.terrain.size() != grid) fail(path.string() + ": both grids need 30 rows");
  return s;
}

// Tile and terrain codes by grid row and column.
struct grids {
  uint8_t tile[grid][grid] = {};
  uint8_t terrain[grid][grid] = {};
};

void placepiece(grids& g, std::vector<std::vector<bool>>& covered, int r, int c, uint8_t code,
                const std::string& where) {
  namespace pt = race::piecetable;
  uint8_t cells = pt::piece(code).cells;
  g.tile[r][c] = code;
  auto cover = [&](int dr, int dc, uint8_t filler) {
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
  for (int r = 0; r < grid; ++r)
    for (int c = 0; c < grid; ++c) covered[r][c] = s.tiles[r][c] == "-";
  for (int r = 0; r < grid; ++r) {
    for (int c = 0; c < grid; ++c) {
      const std::string& name = s.tiles[r][c];
      const std::string where = path.string() + ": row " + std::to_string(r) + " column " + std::to_string(c);
      if (name != "." && name != "-") {
        auto found = piecenames().find(name);
        if (found == piecenames().end()) fail(where + ": no piece \"" + name + "\"");
        placepiece(g, covered, r, c, found->second, where);
      }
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
