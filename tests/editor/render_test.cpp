// A map cell is drawn as a stack of atlas cells: its terrain or a warning
// marker, the road-on-slope overlay, then its piece, its owner's quarter or
// a filler marker, and the frame where another piece's filler belongs.
#include <gtest/gtest.h>

#include "editor/render.h"
#include "tests/editor/fixture.h"

namespace {

using namespace quarvel;
using editortest::EditorTest;

struct atlascell {
  int column, row;
};

// Looks the cell up in the loaded catalogue. The code is not range-checked, so the table gives
// codes such as 40 their marker cell as plain numbers.
atlascell terraincell(uint8_t t) {
  const catalogue::tilerecord& r = catalogue::catalogue().terrains[t];
  return {r.column, r.row};
}
// dx and dy step to another quarter of a larger piece: (0, 1) is the cell below its first one, (1,
// 1) the diagonal one.
atlascell tilecell(uint8_t k, int dx = 0, int dy = 0) {
  const catalogue::tilerecord& r = catalogue::catalogue().tiles[k];
  return {r.column + dx, r.row + dy};
}

class Render : public EditorTest {
 protected:
  // Reads 16 x 16 pixels row by row from the upper-left pixel, so two grabs can be compared
  // element by element.
  static std::vector<gfx::colour> grab(int x, int y) {
    std::vector<gfx::colour> pixels;
    for (int dy = 0; dy < 16; ++dy)
      for (int dx = 0; dx < 16; ++dx) pixels.push_back(gfx::pixel(x + dx, y + dy));
    return pixels;
  }
};

TEST_F(Render, ACellIsItsStackOfAtlasCells) {
  constexpr uint8_t road = 4, across = 5, corner = 6, bigcorner = 10, tall = 64, highcorner = 105;
  struct neighbour {
    int column, row;
    uint8_t code;
  };
  // `around` holds pieces set in other cells first, and `expected` lists the atlas cells from the
  // bottom up, as later ones cover earlier ones. With warnings on, a marker such as {4, 13} takes
  // the terrain's place; with them off the plain terrain returns. A diagonal filler at (6, 6)
  // looks to (5, 5) for its owner: the two by two piece there has a quarter for it, but the tall
  // one is a single column wide, so the filler marker {4, 14} is drawn.
  struct row {
    const char* what;
    int column, row;
    uint8_t terrain, tile;
    std::vector<neighbour> around;
    bool warnings, hexview;
    std::vector<atlascell> expected;
    bool frame;
  } rows[] = {
      {"a road on its slope", 5, 5, 7, road, {}, true, false, {terraincell(7), {21, 12}, tilecell(road)}, false},
      {"a road across its slope", 5, 5, 8, across, {}, true, false, {terraincell(8), {21, 13}, tilecell(across)}, false},
      {"a corner on a slope", 5, 5, 7, corner, {}, true, false, {{4, 13}, tilecell(corner)}, false},
      {"a corner on a slope, no warnings", 5, 5, 7, corner, {}, false, false, {terraincell(7), tilecell(corner)}, false},
      {"a road on a hill corner", 5, 5, 11, road, {}, true, false, {{4, 13}, tilecell(road)}, false},
      {"a wide piece on water", 5, 5, 1, bigcorner, {}, true, false, {{4, 16}, tilecell(bigcorner)}, false},
      {"a high corner on water", 5, 5, 1, highcorner, {}, true, false, {terraincell(1), tilecell(highcorner)}, false},
      {"an unknown terrain", 5, 5, 40, 0, {}, true, false, {{4, 12}, tilecell(0)}, false},
      {"an unknown terrain, no warnings", 5, 5, 40, 0, {}, false, false, {{0, 12}, tilecell(0)}, false},
      {"a code not for tracks", 5, 5, 0, 200, {}, true, false, {terraincell(0), {4, 14}}, false},
      {"a code not for tracks, no warnings", 5, 5, 0, 200, {}, false, false, {terraincell(0)}, false},
      {"a right filler in column 1", 1, 5, 0, 255, {}, true, false, {terraincell(0), {4, 14}}, false},
      {"a right filler in column 1, no warnings", 1, 5, 0, 255, {}, false, false, {terraincell(0)}, false},
      {"a lower filler", 5, 6, 0, 254, {{5, 5, tall}}, true, false, {terraincell(0), tilecell(tall, 0, 1)}, false},
      {"a lower filler in code view", 5, 6, 0, 254, {{5, 5, tall}}, false, true, {terraincell(0), {6, 14}}, false},
      {"a diagonal filler", 6, 6, 0, 253, {{5, 5, bigcorner}}, true, false, {terraincell(0), tilecell(bigcorner, 1, 1)}, false},
      {"a diagonal filler under a tall piece", 6, 6, 0, 253, {{5, 5, tall}}, true, false, {terraincell(0), {4, 14}}, false},
      {"a road on a wide piece's filler", 6, 5, 0, road, {{5, 5, bigcorner}}, true, false, {terraincell(0), tilecell(road)}, true},
      {"the same, no warnings", 6, 5, 0, road, {{5, 5, bigcorner}}, false, false, {terraincell(0), tilecell(road)}, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    // Clears the neighbours of the row before, which could otherwise pass for owners.
    trackmap::newmap();
    editor().warnings = r.warnings, editor().hexview = r.hexview;
    // The codes go straight into the map, as placetile would lay fillers itself and clear the
    // pieces it meets.
    for (const neighbour& n : r.around) tile(n.column, n.row) = n.code;
    tile(r.column, r.row) = r.tile, terrain(r.column, r.row) = r.terrain;
    // The expected stack, built in a corner of the panel.
    gfx::fillbox(0, 0, 15, 15, 0xFF123456);
    // Both sides end in the same atlas cells, so what is tested is which cells drawcell picks and
    // in what order.
    for (const atlascell& c : r.expected) render::drawatlascell(c.column, c.row, 0, 0);
    if (r.frame) gfx::outlinebox(0, 0, 15, 15, 0xFFF0D000);
    render::drawcell(r.column, r.row);
    // The map begins at x = 160 and counts cells from 1, so cell (5, 5) is at pixel (224, 64),
    // clear of the expected stack at (0, 0). Comparing inside EXPECT_TRUE keeps a failure from
    // listing 256 pixels twice.
    EXPECT_TRUE(grab(160 + 16 * (r.column - 1), 16 * (r.row - 1)) == grab(0, 0));
  }
}

}  // namespace
