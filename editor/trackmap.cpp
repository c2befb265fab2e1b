/*
 * Keeps the one map being edited; placing and erasing both write tiles through settile, which
 * repaints the cell at once. The filler codes lead owner back to a piece's top-left cell, so
 * erasing works from whichever of its cells was hit. Placing clears the ground through erasetile
 * unless superposition is on. Picking and the automatic choice leave the map alone and change only
 * the editor's state.
 */
#include "editor/trackmap.h"

#include <algorithm>

#include "editor/catalogue.h"
#include "editor/gfx/screen.h"
#include "editor/render.h"
#include "editor/state.h"

namespace quarvel::trackmap {

namespace {

struct mapstate {
  trackmap current;
};
mapstate state;

void settile(int column, int row, uint8_t code) {
  state.current.tiles[column][row] = code;
  render::drawcell(column, row);
}

bool empty(int column, int row) { return state.current.tiles[column][row] == 0; }

// The follow-up of a corner: the first of two ways on whose cell is free.
uint8_t firstfree(bool firstok, uint8_t first, bool secondok, uint8_t second, uint8_t unchanged) {
  if (firstok) return first;
  if (secondok) return second;
  return unchanged;
}

}  // namespace

trackmap& map() { return state.current; }
// Replaces the contents, not the object, so references from map() stay valid. Nothing is redrawn
// here.
void newmap() { state.current = trackmap{}; }

// Takes a single step: fillerdiagonal at (5, 7) gives (4, 6). The clamp keeps a filler in column 1
// or row 1 from leading to the unused index 0.
cell owner(int column, int row) {
  switch (state.current.tiles[column][row]) {
    case fillerright: --column; break;
    case fillerbelow: --row; break;
    case fillerdiagonal: --column, --row; break;
    default: break;
  }
  return {std::max(column, 1), std::max(row, 1)};
}

void erasetile(int column, int row) {
  gfx::lockscreen();
  cell o = owner(column, row);
  // Read before the cell is cleared, because the size of the piece follows from its code.
  uint8_t code = state.current.tiles[o.column][o.row];
  settile(o.column, o.row, 0);
  if (catalogue::wide(code) && o.column < mapsize) {
    settile(o.column + 1, o.row, 0);
    if (catalogue::high(code) && o.row < mapsize) settile(o.column + 1, o.row + 1, 0);
  }
  if (catalogue::high(code) && o.row < mapsize) settile(o.column, o.row + 1, 0);
  // After superposition a filler's owner may hold a piece of another size; the cell asked for is
  // cleared even then.
  if (!empty(column, row)) settile(column, row, 0);
  gfx::unlockscreen();
}

void placetile(int column, int row, uint8_t code) {
  bool wide = catalogue::wide(code), high = catalogue::high(code);
  bool superposition = editor().superposition;
  gfx::lockscreen();
  // Each cell goes through erasetile, so a neighbour that overlaps the new piece in one cell is
  // removed whole.
  if (!superposition) {
    erasetile(column, row);
    if (column < mapsize && wide) {
      erasetile(column + 1, row);
      if (row < mapsize && high) erasetile(column + 1, row + 1);
    }
    if (row < mapsize && high) erasetile(column, row + 1);
  }
  // Without superposition a piece that does not fit is refused; the cells
  // cleared for it stay clear.
  if (superposition || !((high && row == mapsize) || (wide && column == mapsize))) {
    settile(column, row, code);
    // With superposition a piece may hang over the map's edge; the fillers that would fall outside
    // are left out.
    if (wide && column < mapsize) {
      settile(column + 1, row, fillerright);
      if (high && row < mapsize) settile(column + 1, row + 1, fillerdiagonal);
    }
    if (high && row < mapsize) settile(column, row + 1, fillerbelow);
  }
  gfx::unlockscreen();
}

void picktile(int column, int row) {
  cell o = owner(column, row);
  editor().selectedtile = state.current.tiles[o.column][o.row];
}

void autoselect() {
  editorstate& e = editor();
  int x = e.lastcolumn, y = e.lastrow;
  uint8_t was = e.selectedtile, next = was;
  auto freeat = [&](int column, int row) {
    return column >= 1 && row >= 1 && column <= mapsize && row <= mapsize && empty(column, row);
  };
  switch (e.lastcode) {
    case 1: case 60: case 62: case 64: case 85: case 115: case 179: next = 4; break;
    case 61: case 63: case 65: case 86: case 116: case 180: case 181: next = 5; break;
    case 134: case 135: next = 14; break;
    case 136: case 137: next = 15; break;
    case 147: case 148: next = 24; break;
    case 149: case 150: next = 25; break;
    // Code 6 at (30, 12) has no column to its right, so (30, 13) is tried and, if empty, gives 4.
    // With both ways blocked the selection stays.
    case 6: next = firstfree(x < mapsize && freeat(x + 1, y), 5, y < mapsize && freeat(x, y + 1), 4, was); break;
    case 7: next = firstfree(y < mapsize && freeat(x, y + 1), 4, x > 1 && freeat(x - 1, y), 5, was); break;
    case 8: next = firstfree(y > 1 && freeat(x, y - 1), 4, x < mapsize && freeat(x + 1, y), 5, was); break;
    case 9: next = firstfree(x > 1 && freeat(x - 1, y), 5, y > 1 && freeat(x, y - 1), 4, was); break;
    default: break;
  }
  e.selectedtile = next;
  if (next != was) render::drawpanel();
  // Set even when the selection did not change, so that the placement counts as handled.
  e.autoselectdone = true;
}

}  // namespace quarvel::trackmap
