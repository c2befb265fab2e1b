// Quarvel's data: the tile catalogue "xlation.dat" and the graphics atlas
// "qrvlgfx.tga" from data/src/editor (the tiles, the palette pages) and the
// painters, and the default configuration "qrvl.cfg".
#include <map>
#include <sstream>

#include "datagen.h"
#include "editorart.h"
#include "tilelist.h"
#include "race/piecetable.h"

namespace datagen {
namespace {

namespace art = editorart;
namespace pt = race::piecetable;

// The atlas is 480 x 272 pixels. Rows 0 to 11 take the tile pages and rows 12 to 16 the fixed
// pictures, so painttiles and paintfixed never write over each other.
constexpr int atlascolumns = 30, atlasrows = 17, cell = 16;
// Of the twelve palette pages the first ten are painted into the atlas; the last two reach the
// output only as codes in the catalogue.
constexpr int pages = 12, side = 6;
constexpr size_t recordsize = 21, namelength = 17;

// The atlas cells of the terrain codes 0 to 18, as the editor expects them.
constexpr int terraincells[19][2] = {{0, 12}, {1, 12}, {1, 13}, {0, 13}, {0, 14}, {1, 14}, {2, 12},
                                     {3, 13}, {2, 13}, {2, 14}, {3, 14}, {1, 16}, {1, 15}, {0, 15},
                                     {0, 16}, {3, 16}, {3, 15}, {2, 15}, {2, 16}};

// A tile of the catalogue: its look and name, and its atlas cell once placed.
struct tile : tilelist::tile {
  // A column of -1 means not placed yet: painttiles uses it to keep the first place it meets and
  // to find tiles that are on no page.
  int column = -1, row = -1;
};

struct atlas {
  std::vector<uint32_t> pixels = std::vector<uint32_t>(atlascolumns * cell * atlasrows * cell, 0);
  // The height follows from the picture's size: 3072 words at six cells wide make 96 x 32 pixels.
  // Pixels are copied, not blended, so clear ones replace what was there, and the caller must keep
  // the picture inside the atlas.
  void put(int column, int row, const std::vector<uint32_t>& picture, int cellswide) {
    int w = cellswide * cell, h = static_cast<int>(picture.size()) / w;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        pixels[static_cast<size_t>((row * cell + y) * atlascolumns * cell + column * cell + x)] =
            picture[static_cast<size_t>(y * w + x)];
  }
  void put(int column, int row, const art::canvas& c) { put(column, row, c.pixels(), c.width() / cell); }
};

std::map<int, tile> readtiles(const context& c) {
  std::map<int, tile> tiles;
  for (const auto& [code, t] : tilelist::readtiles(c)) tiles[code] = {t};
  return tiles;
}

using layout = std::vector<std::array<std::array<int, side>, side>>;

layout readpalette(const context& c) {
  layout result;
  std::istringstream lines(readtext(c.sources / "editor" / "palette.txt"));
  std::string line;
  // Starting as if a full page had just ended lets the first "page" line pass the check for six
  // rows.
  int row = side;
  for (int lineno = 1; std::getline(lines, line); ++lineno) {
    if (line.empty() || line[0] == '#') continue;
    std::string where = "palette.txt line " + std::to_string(lineno);
    if (line.rfind("page", 0) == 0) {
      if (row != side) fail(where + ": the page before has fewer than six rows");
      result.emplace_back();
      row = 0;
      continue;
    }
    // Stops both a row before the first page and a seventh row within one, so the index into the
    // page below stays in range.
    if (result.empty() || row >= side) fail(where + ": a row outside a page");
    std::istringstream words(line);
    for (int column = 0; column < side; ++column) {
      std::string value;
      if (!(words >> value)) fail(where + ": six codes expected");
      result.back()[static_cast<size_t>(row)][static_cast<size_t>(column)] = number(value, where);
    }
    ++row;
  }
  // The last page has no "page" line after it, so its row count is checked here.
  if (result.size() != pages || row != side) fail("palette.txt must hold twelve pages of six rows");
  return result;
}

int cellswide(int code) { return pt::piece(code).cells & pt::twocolumns ? 2 : 1; }
int cellshigh(int code) { return pt::piece(code).cells & pt::tworows ? 2 : 1; }

// Paints each tile page's palette picture: every piece at its place, its
// first place anywhere becoming its catalogue cell.
void painttiles(const layout& palette, std::map<int, tile>& tiles, atlas& a) {
  for (int p = 0; p < 10; ++p) {
    const auto& grid = palette[static_cast<size_t>(p)];
    for (int r = 0; r < side; ++r) {
      for (int col = 0; col < side; ++col) {
        int k = grid[static_cast<size_t>(r)][static_cast<size_t>(col)];
        // A cell starts a piece unless the same code continues from the left or from above in a
        // piece that is that wide or high. Two equal one-cell codes side by side are thus two
        // pieces, while the right half of a two-column piece is skipped.
        bool topleft = k != 0 && (col == 0 || grid[r][col - 1] != k || cellswide(k) == 1) &&
                       (r == 0 || grid[r - 1][col] != k || cellshigh(k) == 1);
        if (!topleft) continue;
        if (!tiles.count(k)) fail("palette.txt: code " + std::to_string(k) + " has no tile");
        int w = cellswide(k), h = cellshigh(k);
        // The whole piece must lie on the page and carry its code in each of its cells; a
        // two-column piece starting in the last column fails here, before anything of it is
        // painted.
        for (int dy = 0; dy < h; ++dy)
          for (int dx = 0; dx < w; ++dx)
            if (r + dy >= side || col + dx >= side || grid[r + dy][col + dx] != k)
              fail("palette.txt: the piece " + std::to_string(k) + " does not fill its cells on page " + std::to_string(p + 1));
        // Pages lie five to a row of the atlas, six cells apart: p = 7 starts at column 12, row 6.
        int ac = 6 * (p % 5) + col, ar = 6 * (p / 5) + r;
        a.put(ac, ar, art::paintpiece({k, tiles[k].look}));
        if (tiles[k].column < 0) tiles[k].column = ac, tiles[k].row = ar;
      }
    }
  }
  for (const auto& [k, t] : tiles)
    if (t.column < 0) fail("palette.txt: code " + std::to_string(k) + " is on no page");
}

// The cells the editor's panel and markers use.
void paintfixed(atlas& a) {
  for (int t = 0; t < 19; ++t) a.put(terraincells[t][0], terraincells[t][1], art::paintterrain(t));
  // A second copy of the grass, in a cell the terrain table does not name.
  a.put(3, 12, art::paintterrain(0));
  a.put(4, 12, art::paintmarker("terrain"));
  a.put(4, 13, art::paintmarker("slope"));
  a.put(4, 14, art::paintmarker("tile"));
  a.put(4, 16, art::paintmarker("water"));
  a.put(5, 14, art::paintmarker("diagonal"));
  a.put(6, 14, art::paintmarker("below"));
  a.put(7, 14, art::paintmarker("right"));
  a.put(21, 12, art::paintmarker("roadup"));
  a.put(21, 13, art::paintmarker("roadacross"));
  // The panel pictures arrive as bare pixels, so their width in cells is given here and must match
  // the canvas they were painted on.
  a.put(5, 12, art::panelpixels(art::painttoolbar()), 6);
  a.put(22, 12, art::panelpixels(art::painthoverframe()), 2);
  a.put(5, 15, art::panelpixels(art::paintpagebuttons()), 6);
  for (int b = 0; b < 5; ++b) a.put(11, 12 + b, art::paintbackground(b));
}

void putrecord(bytes& out, int column, int row, int w, int h, const std::string& name) {
  out.push_back(static_cast<uint8_t>(column));
  out.push_back(static_cast<uint8_t>(row));
  out.push_back(static_cast<uint8_t>(w));
  out.push_back(static_cast<uint8_t>(h));
  std::string padded = name;
  // Resizing both pads a short name with spaces and cuts a long one, so the name field has no
  // terminator and a fixed length.
  padded.resize(namelength, ' ');
  out.insert(out.end(), padded.begin(), padded.end());
}

bytes catalogue(const std::map<int, tile>& tiles, const layout& palette) {
  bytes out;
  // Records are found by position, so there is one for each code. Codes 1 to 181 must all have a
  // tile, or at() throws; 253 to 255 point at columns 5 to 7 of row 14, where paintfixed put the
  // three filler arrows.
  for (int k = 0; k < 256; ++k) {
    // Neither painter touches this cell, so it stays fully transparent.
    if (k == 0) putrecord(out, 8, 14, 1, 1, "Empty");
    else if (k <= 181) putrecord(out, tiles.at(k).column, tiles.at(k).row, cellswide(k), cellshigh(k), tiles.at(k).name);
    else if (k < 253) putrecord(out, 4, 14, 1, 1, "Not for tracks");
    else putrecord(out, 5 + (k - 253), 14, 1, 1, k == 253 ? "Filler diagonal" : k == 254 ? "Filler below" : "Filler right");
  }
  for (int t = 0; t < 19; ++t)
    putrecord(out, terraincells[t][0], terraincells[t][1], 1, 1, t == 0 ? "Grass" : t < 6 ? "Water" : "Mountain");
  for (const auto& page : palette)
    for (const auto& row : page)
      for (int code : row) out.push_back(static_cast<uint8_t>(code));
  // 256 codes and 19 terrains at 21 bytes each are 5775 bytes, and twelve pages of 36 codes add
  // 432: 6207.
  if (out.size() != 6207) fail("the tile catalogue came out " + std::to_string(out.size()) + " bytes long");
  return out;
}

// Run-length TGA, 32 bits, top row first; packets stay within a row.
bytes tga(const atlas& a) {
  int w = atlascolumns * cell, h = atlasrows * cell;
  bytes out = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  putle16(out, static_cast<uint16_t>(w));
  putle16(out, static_cast<uint16_t>(h));
  out.push_back(32);
  out.push_back(0x28);  // eight alpha bits, origin at the top left
  // Lowest byte first turns an ARGB word into blue, green, red, alpha, the order TGA stores.
  auto pixel = [&](uint32_t p) {
    for (int shift : {0, 8, 16, 24}) out.push_back(static_cast<uint8_t>(p >> shift));
  };
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = &a.pixels[static_cast<size_t>(y * w)];
    for (int x = 0; x < w;) {
      int run = 1;
      while (x + run < w && run < 128 && row[x + run] == row[x]) ++run;
      // A repeat packet has the top bit set and the count less one: 128 equal pixels give 0xFF and
      // one pixel.
      if (run > 1) {
        out.push_back(static_cast<uint8_t>(0x80 | (run - 1)));
        pixel(row[x]);
        x += run;
        continue;
      }
      // The literal grows until the next pixel would begin a run. For A B C C it takes A and B,
      // writes a count byte of 1, and leaves the two Cs to a repeat packet. It holds at least one
      // pixel, so x moves on.
      int literal = 1;
      while (x + literal < w && literal < 128 && (x + literal + 1 >= w || row[x + literal] != row[x + literal + 1])) ++literal;
      out.push_back(static_cast<uint8_t>(literal - 1));
      for (int i = 0; i < literal; ++i) pixel(row[x + i]);
      x += literal;
    }
  }
  return out;
}

void writeeditor(const context& c) {
  std::map<int, tile> tiles = readtiles(c);
  layout palette = readpalette(c);
  atlas a;
  // This has to come before catalogue, which writes the cells that painttiles stores in the tiles.
  painttiles(palette, tiles, a);
  paintfixed(a);
  writefile(c, "xlation.dat", catalogue(tiles, palette));
  writefile(c, "qrvlgfx.tga", tga(a));
  writefile(c, "qrvl.cfg", readfile(c.sources / "editor" / "qrvl.cfg"));
}

const writer editor("editor", 60, writeeditor);

}  // namespace
}  // namespace datagen
