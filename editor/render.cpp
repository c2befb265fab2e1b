/*
 * Paints the map and the side panel from the track map and the editor state, changing neither.
 * drawmap calls drawcell for each cell, which layers terrain, slope road and then the tile, a
 * filler's quarter or a marker. drawpanel clears its area first and puts texts, preview, palette
 * and page buttons over it. The atlas and the catalogue must be loaded before either runs, since
 * the pictures come from one and their places from the other.
 */
#include "editor/render.h"

#include <string>

#include "editor/atlas.h"
#include "editor/catalogue.h"
#include "editor/gfx/image.h"
#include "editor/gfx/text.h"
#include "editor/state.h"
#include "editor/trackmap.h"

namespace quarvel::render {

namespace {

using trackmap::mapsize;

constexpr gfx::colour overlapframe = 0xFFF0D000, labelcolour = 0xFF46C8F0, chaoticcolour = 0xFFF0A032;
constexpr gfx::colour palettegreen = 0xFF00A800, currentpage = 0xFF28A0A0, white = 0xFFFFFFFF;

// Atlas cells of the markers and overlays.
struct atlascell {
  int column, row;
};
constexpr atlascell badterrain{4, 12}, badslope{4, 13}, badtile{4, 14}, pieceonwater{4, 16};
constexpr atlascell hexfiller[3] = {{5, 14}, {6, 14}, {7, 14}};  // 253, 254, 255
constexpr atlascell roadupslope{21, 12}, roadacrossslope{21, 13};

void draw(atlascell c, int x, int y) { drawatlascell(c.column, c.row, x, y); }

void copyatlas(int sx, int sy, int w, int h, int x, int y, gfx::copymode mode) {
  gfx::copyimage(atlas::atlasimage(), sx, sy, w, h, x, y, mode);
}

atlascell terraincell(uint8_t t) {
  const catalogue::tilerecord& r = catalogue::catalogue().terrains[t];
  return {r.column, r.row};
}
// dx and dy step to the other quarters of a larger tile, which lie side by side in the atlas as
// they do on the map.
atlascell tilecell(uint8_t k, int dx = 0, int dy = 0) {
  const catalogue::tilerecord& r = catalogue::catalogue().tiles[k];
  return {r.column + dx, r.row + dy};
}

// The road pieces the game turns into slope forms, by slope terrain 7 to 10.
bool allowedonslope(uint8_t t, uint8_t k) {
  // Rows are indexed by t - 7, so the caller must have checked that t is 7 to 10. Code 0 is in
  // each row: a slope without a tile is fine, while terrain 8 takes piece 5 but not 4.
  static const uint8_t allowed[4][7] = {{0, 4, 14, 24, 39, 59, 98},
                                        {0, 5, 15, 25, 36, 56, 95},
                                        {0, 4, 14, 24, 38, 58, 97},
                                        {0, 5, 15, 25, 37, 57, 96}};
  for (uint8_t code : allowed[t - 7])
    if (code == k) return true;
  return false;
}

atlascell terrainpicture(uint8_t t, uint8_t k, bool warnings) {
  if (t > trackmap::lastterraincode) return warnings ? badterrain : atlascell{0, 12};
  // Without warnings a known terrain shows as it is; codes 0 and 6 take tiles of any kind.
  if (!warnings || t == 0 || t == 6) return terraincell(t);
  if (t >= 7 && t <= 10) return allowedonslope(t, k) ? terraincell(t) : badslope;
  // Codes from 11 up have one or three corners raised and take no tile at all.
  if (t >= 11) return k == 0 ? terraincell(t) : badslope;
  // Only water and shores, 1 to 5, get here. A tile larger than one cell brings up the marker,
  // except codes 105 to 108; a single-cell tile leaves the terrain picture.
  bool multicell = catalogue::wide(k) || catalogue::high(k);
  return multicell && !(k >= 105 && k <= 108) ? pieceonwater : terraincell(t);
}

// A filler's picture: its owner's quarter, or the marker when no owner of
// the right size stands where it should.
void drawfiller(int column, int row, uint8_t k, int px, int py) {
  const trackmap::trackmap& m = trackmap::map();
  const editorstate& e = editor();
  // The hex view shows the filler code itself, whether or not an owner stands beside it.
  if (e.hexview) return draw(hexfiller[k - trackmap::fillerdiagonal], px, py);
  bool warnings = e.warnings;
  if (k == trackmap::fillerdiagonal) {
    // The owner of a diagonal filler stands one cell up and to the left and must be both wide and
    // high. In the first column or row there is no such cell, so the lookup is skipped.
    uint8_t o = column > 1 && row > 1 ? m.tiles[column - 1][row - 1] : 0;
    if (column == 1 || row == 1 || !(catalogue::wide(o) && catalogue::high(o))) {
      if (warnings) draw(badtile, px, py);
    } else {
      draw(tilecell(o, 1, 1), px, py);
    }
  } else if (k == trackmap::fillerbelow) {
    // Only the height counts here: below a 2 x 2 tile this cell is its lower left quarter, below a
    // 1 x 2 tile its lower half.
    if (row == 1 || !catalogue::high(m.tiles[column][row - 1])) {
      if (warnings) draw(badtile, px, py);
    } else {
      draw(tilecell(m.tiles[column][row - 1], 0, 1), px, py);
    }
  } else {
    if (column == 1 || !catalogue::wide(m.tiles[column - 1][row])) {
      if (warnings) draw(badtile, px, py);
    } else {
      draw(tilecell(m.tiles[column - 1][row], 1, 0), px, py);
    }
  }
}

// Another piece's filler should stand in this cell.
bool overlapped(int column, int row) {
  const trackmap::trackmap& m = trackmap::map();
  // Looks left, up and diagonally for a tile that reaches here: a wide one in column 5 claims
  // column 6 of its row. drawcell asks this only for cells that hold no filler.
  return (column > 1 && catalogue::wide(m.tiles[column - 1][row])) ||
         (row > 1 && catalogue::high(m.tiles[column][row - 1])) ||
         (column > 1 && row > 1 && catalogue::wide(m.tiles[column - 1][row - 1]) &&
          catalogue::high(m.tiles[column - 1][row - 1]));
}

std::string backgroundname(uint8_t b) {
  static const char* const names[] = {"Desert", "Tropical", "Alpine", "City", "Country"};
  return b <= 4 ? names[b] : "Background #" + std::to_string(b);
}

void drawcentred(int y, const std::string& text, gfx::colour c) {
  // Characters are 8 pixels wide and the panel's middle is x 80: "Desert" has 6, so it starts at
  // 56.
  gfx::drawtext(80 - 4 * static_cast<int>(text.size()), y, text, c);
}

void drawpreview() {
  const editorstate& e = editor();
  std::string name;
  if (e.page >= terrainpage) {
    // A selected code beyond the catalogue's terrains would index past the table, so the picture
    // falls back to terrain 0.
    draw(terraincell(e.selectedterrain < catalogue::terraincodes ? e.selectedterrain : 0), 8, 288);
    name = e.selectedterrain == 0 ? "Grass" : watertool(e.selectedterrain) ? "Water" : "Mountain";
  } else {
    const catalogue::tilerecord& r = catalogue::catalogue().tiles[e.selectedtile];
    atlascell c = tilecell(e.selectedtile);
    // The preview field is 32 x 32 pixels from (0, 280). A side of one cell is centred by an
    // offset of 8, a side of two fills it.
    if (r.width == 1 && r.height == 1) {
      draw(c, 8, 288);
    } else if (r.width == 2 && r.height == 2) {
      draw(c, 0, 280), draw({c.column + 1, c.row}, 16, 280);
      draw({c.column, c.row + 1}, 0, 296), draw({c.column + 1, c.row + 1}, 16, 296);
    } else if (r.width == 1 && r.height == 2) {
      draw(c, 8, 280), draw({c.column, c.row + 1}, 8, 296);
    } else if (r.width == 2 && r.height == 1) {
      draw(c, 0, 288), draw({c.column + 1, c.row}, 16, 288);
    }
    // The name is taken at its full fixed length, so it needs no closing zero.
    name = std::string(r.name, catalogue::namelength);
  }
  gfx::drawtext(32, 288, name, white);
}

void drawpalette() {
  uint8_t page = editor().page;
  if (page < terrainpage) {
    // Tile pages are 96 x 96 blocks, five to an atlas row: page 7 is copied from (192, 96).
    copyatlas(96 * (page % 5), 96 * (page / 5), 96, 96, 32, 320, gfx::copymode::alpha);
  } else if (page == terrainpage) {
    copyatlas(0, 192, 64, 80, 64, 336, gfx::copymode::opaque);
  } else {
    copyatlas(0, 208, 32, 32, 48, 352, gfx::copymode::opaque);
    copyatlas(0, 240, 32, 32, 80, 352, gfx::copymode::opaque);
  }
}

void drawpagebuttons() {
  uint8_t page = editor().page;
  gfx::fillbox(32, 432, 127, 463, panelcolour);
  // The buttons form two rows of six. Tile pages fill the first five columns, so page 7 is at (64,
  // 448); the sixth column holds the terrain page above the tool page.
  int x = page < terrainpage ? 32 + 16 * (page % 5) : 112;
  int y = page < terrainpage ? 432 + 16 * (page / 5) : page == terrainpage ? 432 : 448;
  gfx::fillbox(x, y, x + 15, y + 15, currentpage);
  // The button pictures go on last and transparently, so the current page's colour shows through.
  copyatlas(80, 240, 96, 32, 32, 432, gfx::copymode::transparent);
}

}  // namespace

void drawatlascell(int column, int row, int x, int y) {
  copyatlas(cellsize * column, cellsize * row, cellsize, cellsize, x, y, gfx::copymode::alpha);
}

// Paints one cell complete from the map, so it can be redrawn alone. Its fillers and overlap frame
// depend on the cells to the left, above and diagonally between, so a change to a tile can also
// alter the cells right of and below it.
void drawcell(int column, int row) {
  const trackmap::trackmap& m = trackmap::map();
  const editorstate& e = editor();
  uint8_t t = m.terrain[column][row], k = m.tiles[column][row];
  // Map cells count from 1: column 1 starts at x 160, column 30 at x 624.
  int px = mapleft + cellsize * (column - 1), py = cellsize * (row - 1);
  gfx::lockscreen();
  draw(terrainpicture(t, k, e.warnings), px, py);
  // The road surface goes under the tile picture drawn below. Pieces and slopes pair up as in
  // allowedonslope, but this does not depend on the warnings.
  if ((k == 4 || k == 14 || k == 24) && (t == 7 || t == 9)) draw(roadupslope, px, py);
  if ((k == 5 || k == 15 || k == 25) && (t == 8 || t == 10)) draw(roadacrossslope, px, py);
  if (k >= trackmap::firstinvalidcode && k <= trackmap::lastinvalidcode) {
    if (e.warnings) draw(badtile, px, py);
  } else if (k < trackmap::firstinvalidcode) {
    draw(tilecell(k), px, py);
    if (e.warnings && overlapped(column, row)) gfx::outlinebox(px, py, px + 15, py + 15, overlapframe);
  } else {
    drawfiller(column, row, k, px, py);
  }
  gfx::unlockscreen();
}

void drawmap() {
  gfx::lockscreen();
  for (int row = 1; row <= mapsize; ++row)
    for (int column = 1; column <= mapsize; ++column) drawcell(column, row);
  gfx::unlockscreen();
}

void drawpanel() {
  const editorstate& e = editor();
  const trackmap::trackmap& m = trackmap::map();
  gfx::lockscreen();
  gfx::fillbox(0, 0, 159, 479, panelcolour);
  copyatlas(80, 192, 96, 32, 32, 96, gfx::copymode::transparent);
  gfx::fillbox(32, 320, 127, 415, palettegreen);
  // Seven lines each way bound the 6 x 6 palette cells. They come before drawpalette, whose
  // pictures lie over them.
  for (int i = 0; i <= 6; ++i) {
    gfx::drawline(32, 320 + 16 * i, 127, 320 + 16 * i, 0);
    gfx::drawline(32 + 16 * i, 320, 32 + 16 * i, 415, 0);
  }
  if (e.superposition) gfx::drawtext(24, 160, "Manual Editing", labelcolour);
  drawcentred(240, backgroundname(m.background), labelcolour);
  if (m.background <= 4) {
    // Ten atlas cells fill the panel's 160 pixels; background 3 takes them from atlas row 15.
    for (int i = 0; i < 10; ++i) drawatlascell(11 + i, 12 + m.background, 16 * i, 256);
  } else {
    drawcentred(256, "Chaotic", chaoticcolour);
  }
  drawpreview();
  drawpalette();
  drawpagebuttons();
  gfx::unlockscreen();
}

}  // namespace quarvel::render
