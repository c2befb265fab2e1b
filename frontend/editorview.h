// The built-in track editor's screen and the state it shows: the map view
// of 12 by 11 of the 30 by 30 cells, the palette of pieces in pages, the
// buttons, the scroll bars, the name of the code under the cursor, and the
// blinking cursor. Only what changed is drawn again.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/menuinput.h"
#include "frontend/gamesetup.h"
#include "platform/memory.h"

namespace frontend::editorview {

using gamesetup::gridsize;

constexpr int viewcolumns = 12, viewrows = 11;
constexpr int lastfirstcolumn = gridsize - viewcolumns, lastfirstrow = gridsize - viewrows;
constexpr int pages = 11;  // 0 the terrain, 1 to 10 the pieces
constexpr int side = 6;    // a palette page is 6 by 6
constexpr int codes = 186;  // tile codes with a picture and a name
constexpr int terraincodes = 19;
constexpr uint8_t nocode = 255;  // a terrain-page cell without a code

// The palette cursor's rows below the pieces: the page bar, then the
// buttons "bsc", "blo" and "bcl", "bsa" and "bex".
constexpr int pagebarrow = side, scenerybuttonrow = side + 1, loadrow = side + 2, saverow = side + 3;
enum paletteitem : int { cell, pagebar, scenerybutton, loadbutton, newbutton, savebutton, exitbutton };

enum focus : uint8_t { onmap, onpalette };

struct editorstate {
  int column = 0, row = 0;            // the map cursor
  int firstcolumn = 0, firstrow = 0;  // the view's top-left cell
  int page = 1;
  int palrow = 0, palcolumn = 0;      // the palette cursor
  uint8_t selected = 0;               // the code placed by Enter
  bool selectedterrain = false;       // taken from the terrain page
  focus where = onmap;
  bool modified = false;
};

// What the editor draws with: "zrtedit" and the "tedit" resource.
struct resources {
  pc::farptr shapes, texts;
  std::array<pc::farptr, codes> pictures{}, masks{};
  std::array<pc::farptr, terraincodes> ground{};
  pc::farptr empty;
  std::array<pc::farptr, 4> cursors{}, cursormasks{};
};
resources loadresources();
void releaseresources(resources& r);

// The palette page's codes, row by row.
std::array<uint8_t, side * side> page(const resources& r, int number);
// The item under the palette cursor.
paletteitem itemat(int row, int column);

// The whole screen into the picture window and onto the screen.
void drawscreen(const resources& r, const editorstate& s);
// What changed since the last drawing: map cells, scroll bars, palette,
// name line; then the picture goes to the screen.
void refresh(const resources& r, const editorstate& s);
// Forgets what the map view showed, so that every cell is drawn again.
void forgetmap();
// The cursor in its blink phase on the screen (on) or the picture under it.
void drawcursor(const resources& r, const editorstate& s, bool on);

// The name of a tile code or a terrain code, from "tedit".
std::string tilename(const resources& r, uint8_t code);
std::string terrainname(const resources& r, uint8_t code);

// Hot areas of the mouse.
constexpr engine::menuinput::area horizontalbar{9, 199, 181, 187}, verticalbar{202, 206, 4, 179},
    pagebararea{220, 315, 132, 139}, maparea{8, 199, 4, 179}, palettearea{220, 315, 36, 187};

}  // namespace frontend::editorview
