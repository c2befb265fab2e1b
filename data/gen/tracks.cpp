// Track files: each data/src/tracks/NAME.txt becomes NAME.trk, the 1802-byte
// track block. The source draws the tile grid row by row from grid row 0
// (the far end, highest z) with a legend of one character per tile code,
// and optionally the terrain grid the same way.
#include <algorithm>
#include <array>
#include <map>
#include <sstream>

#include "datagen.h"

namespace datagen {
namespace {

constexpr int grid = 30;
// 900 tile cells at 0, the background byte at 900, 900 terrain cells from 901 to 1800, the
// trailing byte at 1801.
constexpr size_t blockbytes = 1802;
constexpr size_t backgroundat = 900;
constexpr size_t terrainat = 901;
constexpr size_t trailingat = 1801;

// The two legends are separate, so one character may stand for different codes in the two grids.
struct tracksource {
  std::map<char, int> tiles, ground;
  std::vector<std::string> tilerows, groundrows;
  int background = 0;
  int trailing = 0;
};

int code(const std::string& where, const std::string& text) {
  size_t used = 0;
  int v = -1;
  try {
    v = std::stoi(text, &used);
  } catch (const std::exception&) {
  }
  // Comparing used with the length rejects trailing text such as "12x"; empty text passes that
  // test but leaves v at -1.
  if (used != text.size() || v < 0 || v > 255) fail(where + ": \"" + text + "\" is no byte value");
  return v;
}

tracksource readsource(const std::filesystem::path& path) {
  std::istringstream in(readtext(path));
  tracksource t;
  std::vector<std::string>* rows = nullptr;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string where = path.string() + ":" + std::to_string(number);
    // Without this a row from a file with CR LF line ends would count 31 cells.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A comment takes two signs, so that a single # can serve as a legend character at the start
    // of a row.
    if (line.empty() || line.rfind("##", 0) == 0) continue;
    // Once a grid is opened, its next 30 lines are cells even if they read like a keyword; after
    // that, lines are directives again.
    if (rows && rows->size() < grid) {
      if (line.size() != grid) fail(where + ": a grid row has 30 cells");
      rows->push_back(line);
      continue;
    }
    std::istringstream words(line);
    std::string word, a, b;
    words >> word >> a >> b;
    if (word == "tiles" || word == "terrain") {
      rows = word == "tiles" ? &t.tilerows : &t.groundrows;
    } else if ((word == "tile" || word == "ground") && a.size() == 1 && !b.empty()) {
      (word == "tile" ? t.tiles : t.ground)[a[0]] = code(where, b);
    } else if (word == "background") {
      t.background = code(where, a);
    } else if (word == "trailing") {
      t.trailing = code(where, a);
    } else {
      fail(where + ": expected tile, ground, background, trailing, tiles or terrain");
    }
  }
  // Catches a file that ends inside the grid as well as one without it.
  if (t.tilerows.size() != grid) fail(path.string() + ": the tile grid needs 30 rows");
  if (!t.groundrows.empty() && t.groundrows.size() != grid) fail(path.string() + ": the terrain grid needs 30 rows");
  return t;
}

int lookup(const std::map<char, int>& legend, char c, const std::filesystem::path& path) {
  const auto found = legend.find(c);
  // Runs after the whole source is read, so legend lines may follow the grids that use them.
  if (found == legend.end()) fail(path.string() + ": no legend entry for '" + std::string(1, c) + "'");
  return found->second;
}

bytes trackblock(const tracksource& t, const std::filesystem::path& path) {
  // The zero fill is what the terrain cells keep when the source draws no terrain.
  bytes block(blockbytes, 0);
  for (int r = 0; r < grid; ++r)
    for (int c = 0; c < grid; ++c) {
      // The tile layer runs from grid row 29, the terrain layer from row 0.
      block[(grid - 1 - r) * grid + c] = static_cast<uint8_t>(lookup(t.tiles, t.tilerows[r][c], path));
      // Source row 0 lands at 901 to 930 here, while the same row of tiles lands at 870 to 899.
      if (!t.groundrows.empty())
        block[terrainat + r * grid + c] = static_cast<uint8_t>(lookup(t.ground, t.groundrows[r][c], path));
    }
  block[backgroundat] = static_cast<uint8_t>(t.background);
  block[trailingat] = static_cast<uint8_t>(t.trailing);
  return block;
}

void writetracks(const context& c) {
  std::vector<std::filesystem::path> sources;
  for (const auto& entry : std::filesystem::directory_iterator(c.sources / "tracks"))
    if (entry.path().extension() == ".txt") sources.push_back(entry.path());
  // Directory order is unspecified; sorting makes the files come out in the same order on each
  // run.
  std::sort(sources.begin(), sources.end());
  for (const auto& path : sources)
    writefile(c, path.stem().string() + ".trk", trackblock(readsource(path), path));
}

const writer tracks("tracks", 20, writetracks);

}  // namespace
}  // namespace datagen
