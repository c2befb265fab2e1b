/*
 * Runs the editor as an endless series of passes. Each pass polls the key and mouse, has locate
 * turn the pixel position into cells, refreshes the status text, acts on the buttons held, polls
 * the toolbar and lastly handles the key. The current page in the shared editor state decides what
 * a click on the map does: place or erase tiles, set terrain codes, or change water and height.
 * The loop has no exit of its own, so leaving it takes an exception such as programend.
 */
#include "editor/mainloop.h"

#include <algorithm>
#include <string>

#include "editor/catalogue.h"
#include "editor/dialogs.h"
#include "editor/gfx/input.h"
#include "editor/gfx/screen.h"
#include "editor/gfx/text.h"
#include "editor/render.h"
#include "editor/state.h"
#include "editor/trackmap.h"

namespace quarvel::mainloop {

namespace {

using trackmap::mapsize;

constexpr gfx::colour statuscolour = 0xFFC8C8C8;

// The cell the status text was last drawn for; pass redraws when the pointer enters another.
struct loopstate {
  int drawncolumn = 0, drawnrow = 0;
};
loopstate state;

std::string hex(unsigned value) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  // Digits come lowest first and go in at the front: 42 gives A, then 2A. Testing after the first
  // digit makes 0 come out as "0".
  do text.insert(text.begin(), digits[value % 16]);
  while (value /= 16);
  return text;
}

void drawstatus(int column, int row) {
  gfx::lockscreen();
  // Wipes the old text first, since drawtext leaves the background as it is; outside the map area
  // the panel stays blank.
  gfx::fillbox(0, 200, 159, 231, render::panelcolour);
  if (column > 0 && row > 0) {
    auto centred = [](int y, const std::string& text) {
      // Half a character is 4 pixels, so ten characters start at 80 - 40 = 40 and centre on x 80.
      gfx::drawtext(80 - 4 * static_cast<int>(text.size()), y, text, statuscolour);
    };
    centred(200, "(" + std::to_string(column) + ", " + std::to_string(row) + ")");
    // The panel's columns reach right to x 175, which is still map column 1.
    int c = std::min(column, mapsize), r = std::min(row, mapsize);
    const trackmap::trackmap& m = trackmap::map();
    if (editor().hexview) centred(216, "Ter[" + hex(m.terrain[c][r]) + "h]  Trk[" + hex(m.tiles[c][r]) + "h]");
    else centred(216, catalogue::tilename(m.tiles[c][r]));
  }
  gfx::unlockscreen();
}

bool inmap(const pointer& p) { return p.column >= 1 && p.row >= 1 && p.column <= mapsize && p.row <= mapsize; }

// Runs on each pass while the button is down, so dragging over the map goes on painting.
void leftclick(const pointer& p) {
  editorstate& e = editor();
  if (inmap(p)) {
    e.modified = true;
    if (e.page < terrainpage) {
      // A tile two cells wide or high is placed by the nearest cell border, not by the cell under
      // the pointer. In the left half of the first column vx is 0, which the clamp below brings
      // back to 1.
      int x = catalogue::catalogue().tiles[e.selectedtile].width == 2 ? p.vx : p.column;
      int y = catalogue::catalogue().tiles[e.selectedtile].height == 2 ? p.vy : p.row;
      x = std::clamp(x, 1, mapsize), y = std::clamp(y, 1, mapsize);
      trackmap::placetile(x, y, e.selectedtile);
      // Remembers the tile just placed and asks for autoselect, which pass runs once no button is
      // down, if it is switched on.
      e.lastcode = e.selectedtile;
      e.lastcolumn = static_cast<uint8_t>(x), e.lastrow = static_cast<uint8_t>(y);
      e.autoselectdone = false;
    } else if (e.page == terrainpage) {
      trackmap::map().terrain[p.column][p.row] = e.selectedterrain;
      render::drawcell(p.column, p.row);
    } else if (watertool(e.selectedterrain)) {
      trackmap::addwater(p.vx, p.vy);
    } else {
      trackmap::raiseterrain(p.vx, p.vy);
    }
  } else if (p.row >= 28 && p.row <= 29 && p.column >= -6 && p.column <= -2) {
    // Two rows of five page buttons: row 29, column -4 gives 1 * 5 + 2 = page 7.
    e.page = static_cast<uint8_t>((p.row - 28) * 5 + (p.column + 6));
    render::drawpanel();
  } else if (p.row >= 28 && p.row <= 29 && p.column == -1) {
    // Row 28 gives page 10 and row 29 page 11.
    e.page = static_cast<uint8_t>(p.row - 18);
    render::drawpanel();
  } else if (p.row >= 21 && p.row <= 26 && p.column >= -6 && p.column <= -1) {
    // Rows 21 to 26 and columns -6 to -1 become indexes 0 to 5 of the page's layout. The code
    // found goes to the tile or the terrain selection, depending on the page.
    uint8_t code = catalogue::catalogue().layout[e.page][p.row - 21][p.column + 6];
    (e.page < terrainpage ? e.selectedtile : e.selectedterrain) = code;
    render::drawpanel();
  } else if (p.row >= 16 && p.row <= 17 && p.column >= -8 && p.column <= 0) {
    dialogs::choosebackground();
    render::drawmap();
    render::drawpanel();
    e.modified = true;
  }
}

// The counterpart of leftclick on the map; a click elsewhere returns before the track is marked as
// modified.
void rightclick(const pointer& p) {
  editorstate& e = editor();
  if (!inmap(p)) return;
  if (e.page < terrainpage) {
    trackmap::erasetile(p.column, p.row);
  } else if (e.page == terrainpage) {
    trackmap::map().terrain[p.column][p.row] = 0;
    render::drawcell(p.column, p.row);
  } else if (watertool(e.selectedterrain)) {
    trackmap::removewater(p.vx, p.vy);
  } else {
    trackmap::lowerterrain(p.vx, p.vy);
  }
  e.modified = true;
}

void showpage(uint8_t page) {
  editor().page = page;
  render::drawpanel();
}

void handlekey(int key) {
  editorstate& e = editor();
  bool shift = gfx::shiftheld();
  // Shift with F1 or F2 does the same as F11 or F12. These tests must precede the range test,
  // which returns for F1 to F10 and ignores the other shifted ones.
  if (key == gfx::functionkey(1) && shift) return showpage(terrainpage);
  if (key == gfx::functionkey(2) && shift) return showpage(toolpage);
  if (key >= gfx::functionkey(1) && key <= gfx::functionkey(10)) {
    if (!shift) showpage(static_cast<uint8_t>(key - gfx::functionkey(1)));
    return;
  }
  switch (key) {
    case gfx::functionkey(11): return showpage(terrainpage);
    case gfx::functionkey(12): return showpage(toolpage);
    case 't': case 'T': return showpage(e.page == terrainpage ? toolpage : terrainpage);
    case ' ':
      // Switches between 1 and 6: a selection of 1 to 5 becomes 6, and 0 or anything above 5
      // becomes 1.
      if (e.page == toolpage) e.selectedterrain = e.selectedterrain == 0 || e.selectedterrain > 5 ? 1 : 6;
      return;
    // Ctrl with a letter has a code from 1 to 26, so Ctrl+X (24) does not meet the case for a
    // plain x.
    case gfx::controlkey('E'):
      e.superposition = !e.superposition;
      return render::drawpanel();
    case gfx::controlkey('D'):
      e.warnings = !e.warnings;
      return render::drawmap();
    case gfx::controlkey('X'):
      e.hexview = !e.hexview;
      return render::drawmap();
    case gfx::controlkey('R'): return render::drawmap();
    case 'x': case 'X': e.selectedtile = trackmap::fillerright; return render::drawpanel();
    case 'y': case 'Y': e.selectedtile = trackmap::fillerbelow; return render::drawpanel();
    case 'z': case 'Z': e.selectedtile = trackmap::fillerdiagonal; return render::drawpanel();
    case gfx::escapekey: case gfx::closekey: return dialogs::quiteditor();
    default: return;
  }
}

// trunc((a) / 16), toward zero as the pointer arithmetic needs.
int cells(int a) { return a / render::cellsize; }

}  // namespace

// Column and row name the cell under the pointer, vx and vy the nearest cell border. An offset of
// 20 pixels from the map's left edge gives column 2 and vx 1; an offset of 28 gives column 2 and
// vx 2. Left of the map the columns run down from 1 through 0 to negative numbers, which leftclick
// uses for the panel.
pointer locate(int x, int y) {
  return {cells(x - render::mapleft) + 1, cells(y) + 1, cells(x - render::mapleft + 8), cells(y + 8)};
}

void pass() {
  editorstate& e = editor();
  int key = gfx::pollkey();
  gfx::mousestate mouse = gfx::pollmouse();
  pointer p = locate(mouse.x, mouse.y);
  if (p.column != state.drawncolumn || p.row != state.drawnrow) {
    drawstatus(p.column, p.row);
    state.drawncolumn = p.column, state.drawnrow = p.row;
  }
  // The whole mask is compared, so two buttons held together match no case and do nothing.
  switch (mouse.buttons) {
    case gfx::leftbutton: leftclick(p); break;
    case gfx::rightbutton: rightclick(p); break;
    case gfx::middlebutton:
      if (inmap(p)) {
        trackmap::picktile(p.column, p.row);
        render::drawpanel();
      }
      break;
    case 0:
      if (e.page < terrainpage && !e.autoselectdone && e.autoselect) trackmap::autoselect();
      break;
    default: break;
  }
  dialogs::polltoolbar();
  // The key was polled first but acts last, so a click in the same pass still uses the page and
  // selection from before it.
  if (key != gfx::nokey) handlekey(key);
}

void mainloop() {
  for (;;) pass();
}

}  // namespace quarvel::mainloop
