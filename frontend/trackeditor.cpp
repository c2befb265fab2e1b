#include "frontend/trackeditor.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/dialogs.h"
#include "engine/filechooser.h"
#include "engine/files.h"
#include "engine/loading.h"
#include "engine/menuinput.h"
#include "engine/texts.h"
#include "engine/toolkit.h"
#include "frontend/editorview.h"
#include "frontend/gamesetup.h"
#include "frontend/highscores.h"
#include "frontend/placement.h"
#include "frontend/screen.h"
#include "frontend/main.h"
#include "race/ground.h"
#include "race/piecetable.h"
#include "race/trackpath.h"

namespace frontend::trackeditor {
namespace {

namespace dlg = engine::dialogs;
namespace kit = engine::toolkit;
namespace mi = engine::menuinput;
namespace pt = race::piecetable;
using namespace editorview;
using engine::keyboard::keycode;

using namespace engine::keyboard::keys;
constexpr uint16_t blinkticks = 16, walkticks = 10;
constexpr int placementelement = 25;
constexpr const char* verdictkeys[] = {"eok", "ens", "eie", "ems", "eed", "eww", "efu", "enp",
                                       "est", "ejs", "ejd", "ete", "ewa", "eft", "eat"};

struct session {
  resources r;
  editorstate s;
  bool on = false;  // the cursor's blink phase
  uint16_t blink = 0;
};

gamesetup::trackblock& track() {
  return *reinterpret_cast<gamesetup::trackblock*>(pc::at(race::ground::trackblock(), sizeof(gamesetup::trackblock)));
}

// The selected code's size in cells.
int widthof(const editorstate& s) { return !s.selectedterrain && (placement::cellsof(s.selected) & pt::twocolumns) ? 2 : 1; }
int heightof(const editorstate& s) { return !s.selectedterrain && (placement::cellsof(s.selected) & pt::tworows) ? 2 : 1; }

// The cursor inside the grid with the whole selected piece, and the view
// around it.
void keepvisible(editorstate& s) {
  s.column = std::clamp(s.column, 0, gridsize - widthof(s));
  s.row = std::clamp(s.row, 0, gridsize - heightof(s));
  s.firstcolumn = std::clamp(s.firstcolumn, s.column + widthof(s) - viewcolumns, s.column);
  s.firstrow = std::clamp(s.firstrow, s.row + heightof(s) - viewrows, s.row);
  s.firstcolumn = std::clamp(s.firstcolumn, 0, lastfirstcolumn);
  s.firstrow = std::clamp(s.firstrow, 0, lastfirstrow);
}

// Everything new on the screen, with the cursor shown at once.
void show(session& x) {
  refresh(x.r, x.s);
  drawcursor(x.r, x.s, true);
  x.on = true;
  x.blink = 0;
}

void message(session& x, uint16_t verdict, int element) {
  dlg::showdialog(dlg::waitinput, true, engine::texts::locatetext(x.r.texts, verdictkey(verdict)), dlg::centred,
                  dlg::centred, screen::element(element));
}

int16_t choice(session& x, const char* key) {
  return dlg::showdialog(dlg::choose, true, engine::texts::locatetext(x.r.texts, key), dlg::centred, dlg::centred,
                         screen::element(dlg::frameelement));
}

// The code of a palette cell, and whether the cursor may rest there.
uint8_t palettecode(const session& x, int row, int column) {
  return page(x.r, x.s.page)[static_cast<size_t>(row * side + column)];
}
bool fillercode(const session& x, uint8_t code) { return x.s.page != 0 && code >= pt::fillerdiagonal; }

// A palette cell for the cursor: a filler leads to its owner, a terrain
// cell without a code to the page's first cell.
void settlepalette(session& x) {
  if (itemat(x.s.palrow, x.s.palcolumn) != cell) return;
  const uint8_t code = palettecode(x, x.s.palrow, x.s.palcolumn);
  if (x.s.page == 0 && code == nocode) x.s.palrow = x.s.palcolumn = 0;
  if (!fillercode(x, code)) return;
  if (code != pt::fillerbelow) --x.s.palcolumn;
  if (code != pt::fillerright) --x.s.palrow;
}

void setpage(session& x, int page) {
  x.s.page = page;
  settlepalette(x);
}
void nextpage(session& x) { setpage(x, x.s.page >= pages - 1 ? 1 : x.s.page + 1); }
void previouspage(session& x) { setpage(x, x.s.page <= 1 ? pages - 1 : x.s.page - 1); }

// One step in the palette, over the further cells of the piece it leaves
// and the terrain cells without a code.
void movepalette(session& x, int dr, int dc) {
  editorstate& s = x.s;
  if (s.palrow >= side) {
    if (dc != 0) {
      if (s.palrow == pagebarrow) dc > 0 ? nextpage(x) : previouspage(x);
      else s.palcolumn = std::clamp(s.palcolumn + dc, 0, 1);
      return;
    }
    s.palrow = std::clamp(s.palrow + dr, 0, saverow);
    if (s.palrow < loadrow) s.palcolumn = 0;
    if (s.palrow < side) s.palcolumn = 0, settlepalette(x);
    return;
  }
  const int fromrow = s.palrow, fromcolumn = s.palcolumn;
  for (int r = fromrow + dr, c = fromcolumn + dc; c >= 0 && c < side && r >= 0; r += dr, c += dc) {
    if (r >= side) {
      s.palrow = pagebarrow, s.palcolumn = 0;
      return;
    }
    const uint8_t code = palettecode(x, r, c);
    if (s.page == 0 && code == nocode) continue;
    s.palrow = r, s.palcolumn = c;
    settlepalette(x);
    if (s.palrow != fromrow || s.palcolumn != fromcolumn) return;
  }
  s.palrow = fromrow, s.palcolumn = fromcolumn;
}

// The palette's code becomes the one placed on the map.
void selectcode(session& x) {
  editorstate& s = x.s;
  const uint8_t code = palettecode(x, s.palrow, s.palcolumn);
  if (s.page == 0 && code == nocode) return;
  s.selected = code;
  s.selectedterrain = s.page == 0;
  placement::forgetlastplaced();
  s.where = onmap;
  if (heightof(s) == 2 && s.row == s.firstrow + viewrows - 1) --s.row;
  if (widthof(s) == 2 && s.column == s.firstcolumn + viewcolumns - 1) --s.column;
  keepvisible(s);
}

void place(session& x) {
  editorstate& s = x.s;
  if (!placement::placecode(track(), s.row, s.column, s.selected, s.selectedterrain)) return;
  s.modified = true;
  const uint16_t fault = placement::checkplacement(track());
  show(x);
  if (fault != placement::nofault) message(x, fault, placementelement);
}

// The path analysis's verdict; on a fault the cursor walks the path as far
// as it was built, showing each cell's piece, and stops where it breaks.
void check(session& x) {
  editorstate& s = x.s;
  const uint16_t verdict = race::trackpath::buildtrackpath();
  show(x);
  message(x, verdict, dlg::frameelement);
  if (verdict <= race::trackpath::nostart) return;
  const race::trackpath::pathsummary& path = race::trackpath::summary();
  if (path.length <= 0) {
    s.column = path.cursorcolumn, s.row = path.cursorrow;
    keepvisible(s);
    show(x);
    return;
  }
  const editorstate kept = s;
  const race::trackpath::pathtables& t = race::trackpath::tables();
  for (int16_t i = 0; i < path.length; ++i) {
    const bool last = i == path.length - 1;
    s.column = pc::peek8(t.entrycolumn + i), s.row = pc::peek8(t.entryrow + i);
    s.selected = pc::peek8(t.entrytile + i), s.selectedterrain = false;
    keepvisible(s);
    show(x);
    if (!last && kit::delayticks(walkticks) != 0) i = static_cast<int16_t>(path.length - 2);
  }
  s.selected = kept.selected, s.selectedterrain = kept.selectedterrain;
  keepvisible(s);
}

// The save dialog: the track under a typed name, which then names the
// current track; a new track's table of best times is empty.
bool save(session& x) {
  const std::string title = screen::text(engine::texts::mainresource(), "trk");
  char name[engine::filechooser::namebytes];
  std::snprintf(name, sizeof name, "%s", gamesetup::currentsetup().trackname);
  const bool saved = engine::filechooser::savewithprompt(
      startup::tracksfolder(), name, ".trk", title.c_str(),
      [](const char* path) { return gamesetup::writetrack(path, race::ground::trackblock()) == 0; });
  if (!saved) return false;
  std::snprintf(gamesetup::currentsetup().trackname, gamesetup::tracknamebytes, "%s", name);
  highscores::loadhighscores(highscores::createtable);
  x.s.modified = false;
  // A track that cannot be raced yet is saved all the same; the player is told why.
  const uint16_t verdict = race::trackpath::buildtrackpath();
  if (verdict != race::trackpath::drivable) message(x, verdict, dlg::frameelement);
  return true;
}

// Unsaved changes: the choice to save them first (true: nothing else now).
bool savefirst(session& x, const char* question) {
  if (!x.s.modified || choice(x, question) != 0) return false;
  save(x);
  return true;
}

void load(session& x) {
  if (savefirst(x, "chl")) return;
  const std::string title = screen::text(engine::texts::mainresource(), "trk");
  char name[engine::filechooser::namebytes];
  std::snprintf(name, sizeof name, "%s", gamesetup::currentsetup().trackname);
  if (!engine::filechooser::pickfile(startup::tracksfolder(), name, ".trk", title.c_str())) return;
  std::snprintf(gamesetup::currentsetup().trackname, gamesetup::tracknamebytes, "%s", name);
  gamesetup::readtrack(engine::files::makepath(startup::tracksfolder(), name, ".trk").c_str(),
                       race::ground::trackblock(), true);
  race::trackpath::buildtrackpath();
  placement::forgetlastplaced();
  x.s.column = race::trackpath::summary().cursorcolumn;
  x.s.row = race::trackpath::summary().cursorrow;
  x.s.modified = false;
  keepvisible(x.s);
}

void newtrack(session& x) {
  const int16_t t = choice(x, "men");
  if (t < 0 || t > 4) return;
  // The template holds the terrain layer and the trailing byte.
  const pc::farptr block = race::ground::trackblock();
  pc::fill(block, 0, sizeof(gamesetup::trackblock::tiles));
  pc::copy(block + offsetof(gamesetup::trackblock, terrain),
           engine::texts::locateitem(x.r.texts, ("ter" + std::to_string(t)).c_str()), gamesetup::cells + 1);
  gamesetup::currentsetup().trackname[0] = '\0';
  placement::forgetlastplaced();
  x.s.modified = true;
}

void scenery(session& x) {
  const int16_t b = choice(x, "mss");
  if (b < 0 || b > 4) return;
  track().background = static_cast<uint8_t>(b);
  x.s.modified = true;
}

// Enter on the palette: a code, or the button or page bar under the cursor.
// Returns false when the editor is to close.
bool actonpalette(session& x) {
  switch (itemat(x.s.palrow, x.s.palcolumn)) {
    case cell: selectcode(x); break;
    case pagebar: nextpage(x); break;
    case scenerybutton: scenery(x); break;
    case loadbutton: load(x); break;
    case newbutton: newtrack(x); break;
    case savebutton: save(x); break;
    case exitbutton: return savefirst(x, "chx");
  }
  return true;
}

void movemap(editorstate& s, int dr, int dc) {
  s.row += dr, s.column += dc;
  keepvisible(s);
}

void homekey(session& x) {
  editorstate& s = x.s;
  if (s.where == onpalette) {
    s.palrow = s.palcolumn = 0;
    settlepalette(x);
  } else if (s.row == s.firstrow && s.column == s.firstcolumn) {
    s.row = s.column = 0;
  } else {
    s.row = s.firstrow, s.column = s.firstcolumn;
  }
  keepvisible(s);
}

bool inside(const mi::area& a) {
  return mi::mousex() >= a.x1 && mi::mousex() <= a.x2 && mi::mousey() >= a.y1 && mi::mousey() <= a.y2;
}

// Where the pointer stands becomes the cursor: a map cell (a larger piece
// kept inside the view) or a palette cell or button.
bool point(session& x) {
  editorstate& s = x.s;
  const editorstate before = s;
  if (inside(maparea)) {
    s.where = onmap;
    s.column = std::min(s.firstcolumn + (mi::mousex() - maparea.x1) / 16, s.firstcolumn + viewcolumns - widthof(s));
    s.row = std::min(s.firstrow + (mi::mousey() - maparea.y1) / 16, s.firstrow + viewrows - heightof(s));
    keepvisible(s);
  } else if (inside(palettearea) && !inside(pagebararea)) {
    const int px = mi::mousex() - palettearea.x1, py = mi::mousey() - palettearea.y1;
    s.where = onpalette;
    if (py < 16 * side) {
      s.palrow = py / 16, s.palcolumn = std::min(px / 16, side - 1);
      settlepalette(x);
    } else if (mi::mousey() >= 140 && mi::mousey() < 154) {
      s.palrow = scenerybuttonrow, s.palcolumn = 0;
    } else if (mi::mousey() >= 156 && mi::mousey() < 186) {
      s.palrow = mi::mousey() < 170 ? loadrow : saverow, s.palcolumn = mi::mousex() >= 269 ? 1 : 0;
    }
  }
  return s.where != before.where || s.column != before.column || s.row != before.row || s.palrow != before.palrow ||
         s.palcolumn != before.palcolumn;
}

// A press on a scroll bar: the map's view moves and the cursor with it, or
// the palette takes the page.
bool scroll(session& x) {
  editorstate& s = x.s;
  kit::drawtoscreen();
  if (inside(horizontalbar)) {
    const int to = std::min<int>(lastfirstcolumn, kit::drawscrollbar(1, 9, 191, 181, 7, static_cast<int16_t>(s.firstcolumn), viewcolumns, gridsize));
    s.column += to - s.firstcolumn, s.firstcolumn = to;
  } else if (inside(verticalbar)) {
    const int to = std::min<int>(lastfirstrow, kit::drawscrollbar(1, 202, 5, 4, 176, static_cast<int16_t>(s.firstrow), viewrows, gridsize));
    s.row += to - s.firstrow, s.firstrow = to;
  } else if (inside(pagebararea)) {
    setpage(x, kit::drawscrollbar(1, 220, 96, 132, 8, static_cast<int16_t>(s.page), 1, pages));
  } else {
    return false;
  }
  keepvisible(s);
  return true;
}

// One key (or click); false when the editor closes.
bool handle(session& x, keycode key) {
  editorstate& s = x.s;
  const bool click = key == space && mi::mouseactive();
  if (click && scroll(x)) return true;
  if (click) key = enter;
  if (key == space || key == insert) {
    s.where = s.where == onmap ? onpalette : onmap;
  } else if (key == up || key == down || key == left || key == right) {
    const int dr = key == up ? -1 : key == down ? 1 : 0, dc = key == left ? -1 : key == right ? 1 : 0;
    if (s.where == onmap) movemap(s, dr, dc);
    else movepalette(x, dr, dc);
  } else if (key == home) {
    homekey(x);
  } else if (key >= f1 && key <= f10) {
    setpage(x, 1 + (key - f1) / 0x100);
  } else if (key == shiftf1) {
    setpage(x, 0);
    s.palrow = s.palcolumn = 0;
    s.selected = palettecode(x, 0, 0), s.selectedterrain = true;
    placement::forgetlastplaced();
    keepvisible(s);
  } else if (key == '+') {
    nextpage(x);
  } else if (key == '-') {
    previouspage(x);
  } else if (key == 'c' || key == 'C') {
    check(x);
  } else if (key == enter && s.where == onmap) {
    place(x);
    return true;
  } else if (key == enter) {
    const bool open = actonpalette(x);
    drawscreen(x.r, s);
    show(x);
    return open;
  } else {
    return true;
  }
  show(x);
  return true;
}

}  // namespace

const char* verdictkey(uint16_t verdict) {
  return verdictkeys[std::min<size_t>(verdict, std::size(verdictkeys) - 1)];
}

void trackeditor(uint16_t verdict) {
  session x;
  x.r = loadresources();
  const pc::farptr window = screen::openpicturewindow();
  x.s.column = race::trackpath::summary().cursorcolumn;
  x.s.row = race::trackpath::summary().cursorrow;
  x.s.selected = palettecode(x, 0, 0);
  keepvisible(x.s);
  placement::forgetlastplaced();
  const uint16_t fault = placement::checkplacement(track());
  x.s.modified = fault != placement::nofault;
  drawscreen(x.r, x.s);
  show(x);
  if (fault != placement::nofault) message(x, fault, placementelement);
  if (verdict != race::trackpath::drivable) message(x, verdict, dlg::frameelement);
  for (;;) {
    const uint16_t elapsed = kit::elapsedticks();
    x.blink = static_cast<uint16_t>(x.blink + elapsed);
    if (x.blink >= blinkticks) {
      x.on = !x.on;
      x.blink = 0;
      drawcursor(x.r, x.s, x.on);
    }
    const keycode key = mi::pollinput(elapsed);
    if (mi::mouseactive() && point(x)) show(x);
    if (key != 0 && !handle(x, key)) break;
  }
  screen::closepicturewindow(window);
  releaseresources(x.r);
}

}  // namespace frontend::trackeditor
