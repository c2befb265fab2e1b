/*
 * Draws the editor from its state and the live track. Pictures are composed in the picture window
 * and then brought to the screen; refresh compares the state with what self remembers and draws
 * the map cells and the palette only where they differ. drawscreen makes self forget everything
 * and then goes through refresh, so it has to come first. The blinking cursor is drawn on the
 * screen alone, which lets it be removed by copying the window back over it. The resources must be
 * loaded before any drawing.
 */
#include "frontend/editorview.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/display.h"
#include "engine/loading.h"
#include "engine/memory.h"
#include "engine/resources.h"
#include "engine/texts.h"
#include "engine/toolkit.h"
#include "frontend/placement.h"
#include "frontend/screen.h"
#include "platform/modulestate.h"
#include "race/ground.h"
#include "race/piecetable.h"

using engine::display::driverentries;

namespace frontend::editorview {
namespace {

namespace kit = engine::toolkit;
namespace pt = race::piecetable;

constexpr int16_t cellsize = 16;
// The map covers x 8 to 199 and y 4 to 179; mapright and mapbottom are one past that, as setclip
// takes them.
constexpr int16_t mapx = 8, mapy = 4, mapright = mapx + viewcolumns * cellsize, mapbottom = mapy + viewrows * cellsize;
constexpr int16_t palettex = 220, palettey = 36;
constexpr int16_t namex = 8, namey = 192;
// Stands for a cell not drawn yet: it would take tile 255 on terrain 255 to equal it.
constexpr uint16_t unknown = 0xFFFF;

struct place {
  int16_t x, y, width, height;
};
// The buttons, by palette item.
constexpr place titlebutton{217, 3, 102, 22};
// Indexed by paletteitem. The entry for cell is empty because palettebox works out that rectangle
// from the cursor.
constexpr place buttonplaces[] = {{0, 0, 0, 0},       {palettex, 132, 96, 8}, {221, 140, 94, 14}, {221, 156, 46, 14},
                                  {269, 156, 46, 14}, {221, 172, 46, 14},     {269, 172, 46, 14}};
// Also indexed by paletteitem; the cell and the page bar have no label, and drawscreen starts
// after them.
constexpr const char* buttonkeys[] = {"", "", "bsc", "blo", "bcl", "bsa", "bex"};

// What the screen shows now, so that a refresh draws only what changed.
struct editorviewstate {
  // The tile code in the high byte and the terrain code in the low byte.
  uint16_t cells[viewrows][viewcolumns];
  // -1 matches no real position or page, so the first refresh draws everything.
  int firstcolumn = -1, firstrow = -1, page = -1;
  std::string name;
};
pc::modulestate<editorviewstate> self;


gamesetup::trackblock& track() {
  // A view of the block in place, not a copy, so every read sees the track as it is now.
  return *reinterpret_cast<gamesetup::trackblock*>(pc::at(race::ground::trackblock(), sizeof(gamesetup::trackblock)));
}
uint8_t tileat(int r, int c) { return track().tiles[gamesetup::tileindex(r, c)]; }
uint8_t terrainat(int r, int c) { return track().terrain[gamesetup::terrainindex(r, c)]; }

// The fillers, which mark the other cells of a large piece, have the codes from fillerdiagonal up;
// 0 is a cell without a piece.
bool piece(uint8_t code) { return code != 0 && code < pt::fillerdiagonal; }
int widthof(uint8_t code) { return placement::cellsof(code) & pt::twocolumns ? 2 : 1; }
int heightof(uint8_t code) { return placement::cellsof(code) & pt::tworows ? 2 : 1; }
int pictureindex(uint8_t code) { return code < codes ? code : 4; }  // run-time codes show the road

// A piece's picture over what is under it: the mask ANDed, the picture ORed.
void drawpiece(const resources& r, uint8_t code, int16_t x, int16_t y) {
  driverentries().andshapeclipxy(r.masks[pictureindex(code)], x, y);
  driverentries().orshapeclipxy(r.pictures[pictureindex(code)], x, y);
}

// With firstcolumn 5, column 7 lies at 8 + 16 * 2 = 40. Cells outside the view get positions
// outside the map, which the clip cuts off.
int16_t cellx(const editorstate& s, int c) { return static_cast<int16_t>(mapx + cellsize * (c - s.firstcolumn)); }
int16_t celly(const editorstate& s, int r) { return static_cast<int16_t>(mapy + cellsize * (r - s.firstrow)); }

void drawground(const resources& r, const editorstate& s, int row, int column) {
  const uint8_t t = terrainat(row, column);
  // A terrain code without a picture shows the empty square instead of reading past the array.
  driverentries().putshapeclipxy(t < terraincodes ? r.ground[t] : r.empty, cellx(s, column), celly(s, row));
}

// The owner of a filler, when the grid has room for it.
bool ownerof(int row, int column, int& orow, int& ocolumn) {
  const uint8_t code = tileat(row, column);
  // For a 2 by 2 piece at row 3, column 4, the diagonal filler at row 4, column 5 leads back to 3,
  // 4. A code that is no filler gives its own cell.
  orow = row - (code == pt::fillerbelow || code == pt::fillerdiagonal ? 1 : 0);
  ocolumn = column - (code == pt::fillerright || code == pt::fillerdiagonal ? 1 : 0);
  return orow >= 0 && ocolumn >= 0;
}

// The map cells whose tile or terrain changed, with the pieces over them.
void drawmap(const resources& r, const editorstate& s) {
  // After scrolling, each view cell stands for another map cell, so the remembered codes no longer
  // say anything about the screen.
  if (s.firstcolumn != self.firstcolumn || s.firstrow != self.firstrow) forgetmap();
  self.firstcolumn = s.firstcolumn;
  self.firstrow = s.firstrow;
  // The marks cover the whole grid, not just the view, because a piece can start above or left of
  // the view and reach into it.
  bool ground[gridsize][gridsize] = {}, pictures[gridsize][gridsize] = {};
  for (int vr = 0; vr < viewrows; ++vr)
    for (int vc = 0; vc < viewcolumns; ++vc) {
      const int row = s.firstrow + vr, column = s.firstcolumn + vc;
      const auto now = static_cast<uint16_t>(tileat(row, column) << 8 | terrainat(row, column));
      if (self.cells[vr][vc] == now) continue;
      self.cells[vr][vc] = now;
      ground[row][column] = true;
      const uint8_t code = tileat(row, column);
      int orow = row, ocolumn = column;
      if (piece(code)) {
        // The ground is redrawn under all cells of the piece, since its masked picture would
        // otherwise let old pixels through.
        for (int dr = 0; dr < heightof(code) && row + dr < gridsize; ++dr)
          for (int dc = 0; dc < widthof(code) && column + dc < gridsize; ++dc) ground[row + dr][column + dc] = true;
      } else if (code == 0 || !ownerof(row, column, orow, ocolumn)) {
        // An empty cell, or a filler whose owner would be off the grid, needs its ground only.
        continue;
      }
      // A changed filler causes its owner's picture to be drawn, as the filler has none of its
      // own.
      pictures[orow][ocolumn] = true;
    }
  driverentries().setclip(mapx, mapright, mapy, mapbottom);
  // All ground goes down before the first picture; in a single pass the ground of a later cell
  // would cover part of a larger piece.
  for (int row = 0; row < gridsize; ++row)
    for (int column = 0; column < gridsize; ++column)
      if (ground[row][column]) drawground(r, s, row, column);
  // The owner a filler points to may hold something else, so its code is tested again before
  // drawing.
  for (int row = 0; row < gridsize; ++row)
    for (int column = 0; column < gridsize; ++column)
      if (pictures[row][column] && piece(tileat(row, column)))
        drawpiece(r, tileat(row, column), cellx(s, column), celly(s, row));
  driverentries().setclip(0, 320, 0, 200);
}

void drawbars(const editorstate& s) {
  // The corners come from the mouse areas in the header, but the lengths are numbers of their own:
  // when an area's size changes, they have to change with it.
  kit::drawscrollbar(0, horizontalbar.x1, 191, horizontalbar.y1, 7, static_cast<int16_t>(s.firstcolumn), viewcolumns,
                     gridsize);
  kit::drawscrollbar(0, verticalbar.x1, 5, verticalbar.y1, 176, static_cast<int16_t>(s.firstrow), viewrows, gridsize);
  kit::drawscrollbar(0, pagebararea.x1, 96, pagebararea.y1, 8, static_cast<int16_t>(s.page), 1, pages);
}

void drawpalette(const resources& r, const editorstate& s) {
  const auto codes = page(r, s.page);
  for (int i = 0; i < side * side; ++i) {
    const auto x = static_cast<int16_t>(palettex + cellsize * (i % side));
    const auto y = static_cast<int16_t>(palettey + cellsize * (i / side));
    const uint8_t code = codes[static_cast<size_t>(i)];
    const bool terrain = s.page == 0 && code < terraincodes;
    // Squares of the piece pages get the empty background, as do terrain squares without a valid
    // code.
    driverentries().putshapexy(terrain ? r.ground[code] : r.empty, x, y);
  }
  if (s.page == 0) return;
  // A second pass, so that the backgrounds can't cover pieces that reach over several squares.
  // Codes from fillerdiagonal up, nocode included, are left blank.
  for (int i = 0; i < side * side; ++i) {
    const uint8_t code = codes[static_cast<size_t>(i)];
    if (code < pt::fillerdiagonal)
      drawpiece(r, code, static_cast<int16_t>(palettex + cellsize * (i % side)),
                static_cast<int16_t>(palettey + cellsize * (i / side)));
  }
}

void drawbuttonat(const resources& r, const place& p, const char* key) {
  kit::drawbutton(screen::text(r.texts, key).c_str(), p.x, p.y, p.width, p.height, screen::element(kit::buttonlight),
                  screen::element(kit::buttondark), screen::element(kit::buttonfill), 0);
}

// The name of what the cursor stands on: on the map the piece, else the
// ground; in the palette the code under its cursor.
std::string cursorname(const resources& r, const editorstate& s) {
  if (s.where == onpalette) {
    if (itemat(s.palrow, s.palcolumn) != cell) return "";
    // Squares are numbered row by row: row 2, column 3 is index 15.
    const uint8_t code = page(r, s.page)[static_cast<size_t>(s.palrow * side + s.palcolumn)];
    if (s.page == 0) return code < terraincodes ? terrainname(r, code) : "";
    return tilename(r, code);
  }
  int orow = s.row, ocolumn = s.column;
  const uint8_t code = tileat(s.row, s.column);
  // A filler goes by the name of the piece it belongs to.
  if (code >= pt::fillerdiagonal && ownerof(s.row, s.column, orow, ocolumn)) return tilename(r, tileat(orow, ocolumn));
  return code != 0 ? tilename(r, code) : terrainname(r, terrainat(s.row, s.column));
}

void drawname(const resources& r, const editorstate& s) {
  self.name = cursorname(r, s);
  // The whole strip is cleared first, or the end of a longer name would remain beside a shorter
  // one.
  driverentries().fillrect(mapx, 190, 208, 10, screen::element(kit::buttonfill));
  driverentries().setfontcolours(0, 0);
  driverentries().drawtext(self.name.c_str(), namex, namey);
}

// The rectangle the palette cursor outlines.
place palettebox(const resources& r, const editorstate& s) {
  const paletteitem item = itemat(s.palrow, s.palcolumn);
  if (item != cell) return buttonplaces[item];
  const uint8_t code = page(r, s.page)[static_cast<size_t>(s.palrow * side + s.palcolumn)];
  // Terrain takes one square; its codes must not be looked up as tile codes, where the same number
  // is a different thing.
  const int w = s.page == 0 ? 1 : widthof(code), h = s.page == 0 ? 1 : heightof(code);
  return {static_cast<int16_t>(palettex + cellsize * s.palcolumn), static_cast<int16_t>(palettey + cellsize * s.palrow),
          static_cast<int16_t>(cellsize * w), static_cast<int16_t>(cellsize * h)};
}

// A part of the picture window onto the screen.
void uncover(int16_t left, int16_t right, int16_t top, int16_t bottom) {
  kit::drawtoscreen();
  // The cursor's rectangle may reach past the screen, so its edges are held within 320 by 200.
  driverentries().setclip(std::max<int16_t>(left, 0), std::min<int16_t>(right, 320), std::max<int16_t>(top, 0),
                std::min<int16_t>(bottom, 200));
  driverentries().putshapeclippos(engine::display::windowblock(kit::picturewindow()));
  driverentries().setclip(0, 320, 0, 200);
}

// The cursor's picture: by the size of the code to be placed.
int cursorsize(const editorstate& s) {
  if (s.selectedterrain) return 0;
  // Two rows count 1 and two columns count 2, giving the index into cursors and cursormasks: a
  // piece one row high and two columns wide has 2.
  return (placement::cellsof(s.selected) & pt::tworows ? 1 : 0) + (placement::cellsof(s.selected) & pt::twocolumns ? 2 : 0);
}

}  // namespace

resources loadresources() {
  resources r;
  r.texts = engine::texts::openresource("tedit");
  r.shapes = engine::loading::loadwithretry(engine::loading::shapefile, "zrtedit");
  // Both tables hold one four-character shape name per tile code, without terminators: code 10
  // starts at byte 40. The fifth byte of key stays zero and ends the string.
  const pc::farptr pictures = engine::texts::locateitem(r.texts, "snam");
  const pc::farptr masks = engine::texts::locateitem(r.texts, "mnam");
  for (int code = 0; code < codes; ++code) {
    char key[5] = {};
    pc::read(pictures + 4 * code, key, 4);
    r.pictures[static_cast<size_t>(code)] = engine::resources::locateshape(r.shapes, key);
    pc::read(masks + 4 * code, key, 4);
    r.masks[static_cast<size_t>(code)] = engine::resources::locateshape(r.shapes, key);
  }
  for (int t = 0; t < terraincodes; ++t) {
    char key[5];
    // Gives "g000" to "g018".
    std::snprintf(key, sizeof key, "g%03d", t);
    r.ground[static_cast<size_t>(t)] = engine::resources::locateshape(r.shapes, key);
  }
  r.empty = engine::resources::locateshape(r.shapes, "empt");
  for (int k = 0; k < 4; ++k) {
    const std::string n = std::to_string(k);
    r.cursors[static_cast<size_t>(k)] = engine::resources::locateshape(r.shapes, ("crs" + n).c_str());
    r.cursormasks[static_cast<size_t>(k)] = engine::resources::locateshape(r.shapes, ("ucr" + n).c_str());
  }
  return r;
}

void releaseresources(resources& r) {
  engine::memory::releasememory(r.shapes);
  engine::texts::closeresource(r.texts);
  // The located pictures belong to the shape file just released, so they are emptied along with
  // it.
  r = {};
}

std::array<uint8_t, side * side> page(const resources& r, int number) {
  std::array<uint8_t, side * side> codes{};
  // Each page is 36 bytes, so page 3 starts at byte 108; numbers outside 0 to 10 give the nearest
  // page.
  pc::read(engine::texts::locateitem(r.texts, "pbox") + side * side * std::clamp(number, 0, pages - 1), codes.data(),
           side * side);
  return codes;
}

paletteitem itemat(int row, int column) {
  if (row < side) return cell;
  if (row == pagebarrow) return pagebar;
  if (row == scenerybuttonrow) return scenerybutton;
  if (row == loadrow) return column == 0 ? loadbutton : newbutton;
  // Any row below loadrow counts as the save row, and any column but 0 as the right-hand button.
  return column == 0 ? savebutton : exitbutton;
}

void drawscreen(const resources& r, const editorstate& s) {
  kit::drawtobuffer();
  driverentries().clearwindow(screen::element(kit::buttonfill));
  const uint16_t light = screen::element(kit::buttonlight), dark = screen::element(kit::buttondark),
                 middle = screen::element(kit::buttonfill);
  drawbuttonat(r, titlebutton, "bti");
  kit::bevelframe(5, 0, 206, 190, light, middle, dark);
  kit::bevelframe(217, 32, 102, 158, light, middle, dark);
  for (int item = scenerybutton; item <= exitbutton; ++item) drawbuttonat(r, buttonplaces[item], buttonkeys[item]);
  // With the map and page forgotten, refresh fills in everything the cleared window lacks.
  forgetmap();
  self.page = -1;
  refresh(r, s);
}

void refresh(const resources& r, const editorstate& s) {
  kit::drawtobuffer();
  drawmap(r, s);
  drawbars(s);
  if (s.page != self.page) drawpalette(r, s);
  // Noted only after the comparison above, which decides whether the palette is drawn.
  self.page = s.page;
  drawname(r, s);
  kit::flashsprite(kit::picturewindow(), kit::revealatonce);
}

void forgetmap() {
  for (auto& row : self.cells) std::fill(std::begin(row), std::end(row), unknown);
}

void drawcursor(const resources& r, const editorstate& s, bool on) {
  // The mouse cursor is off while the screen is changed beneath it, and returns at the end for
  // both phases.
  engine::menuinput::hidecursor();
  if (s.where == onmap) {
    const int size = cursorsize(s);
    const int16_t x = cellx(s, s.column), y = celly(s, s.row);
    if (on) {
      kit::drawtoscreen();
      driverentries().setclip(mapx, mapright, mapy, mapbottom);
      driverentries().andshapeclipxy(r.cursormasks[static_cast<size_t>(size)], x, y);
      driverentries().orshapeclipxy(r.cursors[static_cast<size_t>(size)], x, y);
      driverentries().setclip(0, 320, 0, 200);
    } else {
      // Takes back two by two cells, the largest cursor, so it also works when the selected code
      // has changed since the cursor was drawn.
      uncover(x, static_cast<int16_t>(x + 2 * cellsize), y, static_cast<int16_t>(y + 2 * cellsize));
    }
  } else {
    const place p = palettebox(r, s);
    if (on) {
      kit::drawtoscreen();
      const uint16_t c = screen::logical(15);
      // Four strips lie one pixel outside the box. The upper and lower ones include the corners
      // and the side ones don't, as a pixel XORed twice would vanish.
      driverentries().xorrect(static_cast<int16_t>(p.x - 1), static_cast<int16_t>(p.y - 1), static_cast<int16_t>(p.width + 2), 1, c);
      driverentries().xorrect(static_cast<int16_t>(p.x - 1), static_cast<int16_t>(p.y + p.height), static_cast<int16_t>(p.width + 2), 1, c);
      driverentries().xorrect(static_cast<int16_t>(p.x - 1), p.y, 1, p.height, c);
      driverentries().xorrect(static_cast<int16_t>(p.x + p.width), p.y, 1, p.height, c);
    } else {
      // One pixel more on each side than the box, to take in the outline.
      uncover(static_cast<int16_t>(p.x - 1), static_cast<int16_t>(p.x + p.width + 1), static_cast<int16_t>(p.y - 1),
              static_cast<int16_t>(p.y + p.height + 1));
    }
  }
  engine::menuinput::showcursor();
}

std::string tilename(const resources& r, uint8_t code) {
  char key[4] = {};
  // Names are looked up in two steps: "tnam" gives a three-character key per code, code 10 at byte
  // 30, and the key gives the text. Codes from 186 up use the entry of code 4.
  pc::read(engine::texts::locateitem(r.texts, "tnam") + 3 * pictureindex(code), key, 3);
  return screen::text(r.texts, key);
}

std::string terrainname(const resources& r, uint8_t code) {
  char key[4];
  // Two digits here, where the ground shapes use three. The cap at 18 keeps the key within its
  // four bytes.
  std::snprintf(key, sizeof key, "g%02d", std::min<int>(code, terraincodes - 1));
  return screen::text(r.texts, key);
}

}  // namespace frontend::editorview
