/*
 * Runs the boxes for choosing a file and for naming a save, and checks the folders and names typed
 * in them. Both start with openbox, which reads the screen places that drawing, editing and mouse
 * code then share by index. pickfile gathers the names, hands them to listloop and gathers again
 * after each folder edit; the position in the list lives in a chooser that select keeps in range.
 * asksavename moves between the name and folder fields until a valid name is confirmed or Escape
 * cancels. savewithprompt repeats it around the overwrite question and the write itself.
 */
#include "engine/filechooser.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "drivers/mcga/driver.h"
#include "engine/dialogs.h"
#include "engine/display.h"
#include "engine/files.h"
#include "engine/loading.h"
#include "engine/menuinput.h"
#include "engine/texts.h"
#include "engine/toolkit.h"

namespace engine::filechooser {
namespace {

using keyboard::keycode;
using namespace keyboard::keys;
constexpr int16_t pixelsperchar = 9;

// Where the "loa" box puts its parts: title, folder field, seven rows and
// the two scroll arrows; the "sav" box: title, folder and name.
constexpr size_t titlefield = 0, folderfield = 1, firstrow = 2, uparrow = firstrow + shownrows, downarrow = uparrow + 1;
// With seven rows the places are title 0, folder 1, rows 2 to 8 and arrows 9 and 10, so
// chooserfields is 11. The hot areas below are numbered in another order, with the up arrow ahead
// of the rows.
constexpr size_t chooserfields = downarrow + 1, namefield = 2, savefields = 3;
// The hot areas of the list: the folder field, the up arrow, the rows, the
// down arrow.
constexpr int folderarea = 0, uparea = 1, firstrowarea = 2, downarea = firstrowarea + shownrows;
using point = std::array<int16_t, 2>;

// Dereferences the current driver without a test, so a driver must be set before anything here
// draws.
const driver::entries& drv() { return *driver::current; }
uint16_t white() { return drv().colours.logicalcolours[14]; }
int16_t lineheight() { return static_cast<int16_t>(toolkit::dialogglyphheight() + 2); }
// One cell more than the characters: 171 pixels for the 18 of a folder, 81 for the 8 of a name.
int16_t fieldwidth(uint16_t characters) { return static_cast<int16_t>(pixelsperchar * characters + pixelsperchar); }

pc::farptr maintext(const char* key) { return texts::locatetext(texts::mainresource(), key); }

// A text on a cleared strip of the box, normal or inverse.
void drawstrip(const std::string& text, point at, int16_t width, bool inverse) {
  const uint16_t ink = inverse ? 0 : white(), paper = inverse ? white() : 0;
  // The whole width is filled first, since a shorter text would leave the end of the old one
  // standing.
  drv().fillrect(at[0], at[1], width, lineheight(), paper);
  drv().setfontcolours(ink, paper);
  drv().drawtext(text.c_str(), at[0], at[1]);
}

// Opens a box in mode 3 and reads its places; false (nothing left on the
// screen) when it cannot be shown or holds too few fields.
bool openbox(const char* key, std::vector<point>& places, size_t needed) {
  // Two numbers for each field, x then y: the chooser's 11 fields need 22.
  std::vector<int16_t> positions(2 * needed);
  const int16_t n = dialogs::showdialog(dialogs::fields, true, maintext(key), dialogs::centred, dialogs::centred,
                                        dialogs::elementcolour(dialogs::frameelement), positions);
  if (n < 0) return false;
  if (static_cast<size_t>(n) < needed) {
    // The box is already up in this case, so it has to be taken down before reporting failure.
    dialogs::restorebackground();
    return false;
  }
  // Appends, so the caller's vector must come in empty for the field constants to work as indices.
  for (size_t i = 0; i < needed; ++i) places.push_back({positions[2 * i], positions[2 * i + 1]});
  return true;
}

// The right edge for titles and rows, 8 pixels inside the last box: x 100 and width 200 give 292.
int16_t boxright() {
  const dialogs::box b = dialogs::lastbox();
  return static_cast<int16_t>(b.x + b.width - 8);
}

void drawtitle(point at, const char* title) {
  drv().fillrect(at[0], static_cast<int16_t>(at[1] + lineheight() - 1), static_cast<int16_t>(boxright() - at[0]), 1,
                 white());
  drv().setfontcolours(white(), 0);
  drv().drawtext(title, at[0], at[1]);
}

// Edits a copy of the folder; a folder that could leave the game's folders
// is not taken. Returns the ending key.
keycode editfolder(char* folder, point at) {
  // Zero-filled and one byte longer than the copy, so the text stays terminated even when strncpy
  // takes all 18 characters.
  char typed[folderlength + 1] = {};
  std::strncpy(typed, folder, folderlength);
  // The row drawn last may have been the inverse one, so the colours are set again before typing.
  drv().setfontcolours(white(), 0);
  const keycode key = toolkit::inputtext(typed, folderlength, at[0], at[1], fieldtimeout);
  if (key != escape && validfolder(typed)) std::strcpy(folder, typed);
  // Draws the folder now in force, which also wipes a rejected or cancelled entry off the screen.
  drawstrip(folder, at, fieldwidth(folderlength), false);
  return key;
}

// What the list shows: the sorted names, the selected index and the index in the top row. select
// keeps the selected name within the seven rows from first.
struct chooser {
  std::vector<std::string> names;
  int selected = 0;
  int first = 0;
};

// Resets the chooser, so each new listing starts at the top. The limit of 128 applies in the order
// the files are found, before sorting. Each name is copied at once because the finder reuses its
// buffer, and is cut to 8 characters so that it fits the caller's name buffer.
void gather(chooser& c, const char* folder, const char* extension) {
  c = {};
  for (const char* p = files::findfirstpath(folder, "*", extension);
       p != nullptr && static_cast<int>(c.names.size()) < namelimit; p = files::findnextpath())
    c.names.push_back(files::basename(p).substr(0, namelength));
  files::findclosepath();
  std::sort(c.names.begin(), c.names.end());
}

std::string arrow(const char* key) { return pc::peekstring(maintext(key), 16); }

// The wider of the two arrow texts, so both strips and both hot areas get the same width.
int16_t arrowwidth() {
  return static_cast<int16_t>(std::max(display::textwidth(arrow("lsu").c_str()), display::textwidth(arrow("lsd").c_str())));
}

// With seven names or fewer, empty strips wipe the arrows. Their hot areas stay active, and a
// click there still moves the selection.
void drawarrows(const chooser& c, point up, point down) {
  const bool more = c.names.size() > static_cast<size_t>(shownrows);
  drawstrip(more ? arrow("lsu") : "", up, arrowwidth(), false);
  drawstrip(more ? arrow("lsd") : "", down, arrowwidth(), false);
}

// Paints all seven rows, including the empty ones, so that names from a longer list disappear. The
// mouse cursor is hidden meanwhile and must be shown again at the end.
void drawrows(const chooser& c, const std::vector<point>& places) {
  menuinput::hidecursor();
  for (int r = 0; r < shownrows; ++r) {
    const int i = c.first + r;
    const point at = places[firstrow + static_cast<size_t>(r)];
    const bool filled = i < static_cast<int>(c.names.size());
    drawstrip(filled ? c.names[static_cast<size_t>(i)] : "", at, static_cast<int16_t>(boxright() - at[0]),
              filled && i == c.selected);
  }
  menuinput::showcursor();
}

void select(chooser& c, int index) {
  // An empty list gives 0 here, as the upper bound is held at 0 or more.
  c.selected = std::clamp(index, 0, std::max(0, static_cast<int>(c.names.size()) - 1));
  // Scrolls just far enough to show the selection: with first at 0, selecting index 7 moves first
  // to 1, so rows show 1 to 7. Selecting an index above the top row makes it the top row.
  c.first = std::clamp(c.first, std::max(0, c.selected - shownrows + 1), c.selected);
}

// Folds only ASCII a to z to capitals, so a typed letter matches a name in either case.
char folded(keycode key) { return static_cast<char>(key >= 'a' && key <= 'z' ? key - 32 : key); }

// The order of the calls sets the area numbers clicked works with: folder 0, up arrow 1, rows 2 to
// 8, down arrow 9. The right and bottom edges are inclusive, hence the - 1.
std::vector<menuinput::area> hotareas(const std::vector<point>& places) {
  std::vector<menuinput::area> areas;
  auto strip = [&](point at, int16_t width) {
    areas.push_back({at[0], static_cast<int16_t>(at[0] + width - 1), at[1],
                     static_cast<int16_t>(at[1] + lineheight() - 1)});
  };
  strip(places[folderfield], fieldwidth(folderlength));
  strip(places[uparrow], arrowwidth());
  for (size_t r = firstrow; r < uparrow; ++r) strip(places[r], static_cast<int16_t>(boxright() - places[r][0]));
  strip(places[downarrow], arrowwidth());
  return areas;
}

// A click: -1 on the folder field, 1 on the row already selected (chosen),
// else 0 after moving the selection as the arrows or a row say.
int clicked(chooser& c, int area) {
  if (area == folderarea) return -1;
  if (area == uparea || area == downarea) select(c, c.selected + (area == uparea ? -1 : 1));
  if (area < firstrowarea || area >= downarea) return 0;
  // Area 4 with first at 3 is the third row, so index 5.
  const int row = c.first + area - firstrowarea;
  if (row >= static_cast<int>(c.names.size())) return 0;
  if (row == c.selected) return 1;
  select(c, row);
  return 0;
}

// The list loop: 1 chosen, 0 cancelled, -1 the folder field was clicked.
int listloop(chooser& c, const std::vector<point>& places) {
  const std::vector<menuinput::area> areas = hotareas(places);
  // The caller has drawn the rows already, so the first pass skips drawing.
  for (bool redraw = false;;) {
    if (redraw) drawrows(c, places);
    const int before = c.selected;
    const keycode key = menuinput::pollinput(toolkit::elapsedticks());
    // With the mouse active, Enter and Space count as a click where the pointer is; otherwise they
    // choose the selected name.
    if ((key == space || key == enter) && menuinput::mouseactive()) {
      if (const int outcome = clicked(c, menuinput::hittest(areas)); outcome != 0) return outcome;
    } else if (key == enter || key == space) {
      return 1;
    } else if (key == escape) {
      return 0;
    } else if (key == up || key == down) {
      // The range test comes before isalpha, which is defined only for unsigned char values and
      // EOF.
      select(c, c.selected + (key == up ? -1 : 1));
    } else if (key > 0 && key < 0x80 && std::isalpha(key)) {
      const auto found = std::find_if(c.names.begin(), c.names.end(), [&](const std::string& n) {
        return !n.empty() && folded(static_cast<uint8_t>(n[0])) == folded(key);
      });
      if (found != c.names.end()) select(c, static_cast<int>(found - c.names.begin()));
    }
    // Comparing the selection is enough, because first moves only when the selection leaves the
    // visible rows.
    redraw = c.selected != before;
  }
}

}  // namespace

int pickfile(char* folder, char* name, const char* extension, const char* title) {
  std::vector<point> places;
  if (!openbox("loa", places, chooserfields)) return 0;
  // The caller's flag is kept and put back on the common way out; a break from the loop must still
  // reach that point.
  const bool asked = loading::askflag();
  loading::setaskflag(true);
  menuinput::hidecursor();
  drawtitle(places[titlefield], title);
  drawstrip(folder, places[folderfield], fieldwidth(folderlength), false);
  menuinput::showcursor();
  int result = 0;
  for (chooser c;;) {
    gather(c, folder, extension);
    drawarrows(c, places[uparrow], places[downarrow]);
    drawrows(c, places);
    // An empty folder leaves nothing to choose, so it goes straight to the folder field, just as a
    // click on that field does.
    const int outcome = c.names.empty() ? -1 : listloop(c, places);
    if (outcome == 1) std::strcpy(name, c.names[static_cast<size_t>(c.selected)].c_str());
    if (outcome >= 0) {
      result = outcome;
      break;
    }
    if (editfolder(folder, places[folderfield]) == escape) break;
  }
  dialogs::restorebackground();
  loading::setaskflag(asked);
  return result;
}

int asksavename(char* folder, char* name, const char* title) {
  std::vector<point> places;
  if (!openbox("sav", places, savefields)) return 0;
  menuinput::hidecursor();
  drawtitle(places[titlefield], title);
  drawstrip(folder, places[folderfield], fieldwidth(folderlength), false);
  drawstrip(name, places[namefield], fieldwidth(namelength), false);
  menuinput::showcursor();
  char typed[namebytes] = {};
  std::strncpy(typed, name, namelength);
  int result = 0;
  for (;;) {
    drv().setfontcolours(white(), 0);
    const keycode key = toolkit::inputtext(typed, namelength, places[namefield][0], places[namefield][1], fieldtimeout);
    // Done before the check, because a blank is not a valid name character: "MY CAR" becomes
    // "MY_CAR" and passes.
    std::replace(typed, typed + std::strlen(typed), ' ', '_');
    drawstrip(typed, places[namefield], fieldwidth(namelength), false);
    if (key == escape) break;
    if (key == enter && validname(typed)) {
      std::strcpy(name, typed);
      result = 1;
      break;
    }
    // Enter on an invalid name returns to the name field with the text kept. Other keys go to the
    // folder field first, and Escape there cancels everything. A folder accepted earlier stays
    // changed even then.
    if (key != enter && editfolder(folder, places[folderfield]) == escape) break;
  }
  dialogs::restorebackground();
  return result;
}

bool savewithprompt(char* folder, char* name, const char* extension, const char* title,
                    const std::function<bool(const char* path)>& write) {
  const uint16_t frame = dialogs::elementcolour(dialogs::frameelement);
  const bool asked = loading::askflag();
  bool saved = false;
  // Each round starts from the folder and name of the last one, so after a refusal or a failed
  // write the player can correct them.
  while (!saved && asksavename(folder, name, title)) {
    const std::string path = files::makepath(folder, name, extension);
    loading::setaskflag(true);
    const bool exists = files::findfirstfile(path.c_str()) != nullptr;
    // A path not in use counts as answer 1. A negative answer gives up the save, while any other
    // answer but 1 asks for a name again without writing.
    const int16_t answer = exists ? dialogs::showdialog(dialogs::choose, true, maintext("fex"), dialogs::centred,
                                                        dialogs::centred, frame)
                                  : 1;
    if (answer < 0) {
      loading::setaskflag(asked);
      break;
    }
    saved = answer == 1 && write(path.c_str());
    loading::setaskflag(asked);
    if (answer == 1 && !saved)
      dialogs::showdialog(dialogs::waitinput, true, maintext("ser"), dialogs::centred, dialogs::centred, frame);
  }
  return saved;
}

namespace {

// The characters DOS allows in a name besides letters and digits.
bool namecharacter(char c) {
  // strchr would also match a terminating NUL, but the strings checked here come from C strings
  // and hold none. Dot, colon, blank and both slashes are refused.
  return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("_-!#$%&'()@^{}~`", c) != nullptr;
}

// A name of 1 to 8 characters, with an extension of 1 to 3 when `extension`.
bool dosname(const std::string& part, bool extension) {
  // Splits at the first dot: "CARS.OLD" gives CARS and OLD. ".." fails on its empty base, "CARS."
  // on its empty extension, and "A.B.C" because "B.C" holds a dot. Without extension a dot stays
  // in the base and fails there.
  const size_t dot = extension ? part.find('.') : std::string::npos;
  const std::string base = part.substr(0, dot);
  const std::string ext = dot == std::string::npos ? "" : part.substr(dot + 1);
  const auto valid = [](const std::string& s) { return std::all_of(s.begin(), s.end(), namecharacter); };
  return !base.empty() && base.size() <= namelength && valid(base) && ext.size() <= 3 && valid(ext) &&
         (dot == std::string::npos || !ext.empty());
}

}  // namespace

// Checks part by part between backslashes. One trailing backslash is accepted, as in "A\B\", but a
// leading or doubled one makes an empty part and fails, which rules out paths from the root.
bool validfolder(const char* folder) {
  const std::string f(folder);
  if (f.empty()) return true;
  size_t start = 0;
  for (;;) {
    const size_t end = f.find('\\', start);
    const std::string part = f.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const bool last = end == std::string::npos || end + 1 == f.size();
    if (!dosname(part, true)) return false;
    if (last) return true;
    start = end + 1;
  }
}

bool validname(const char* name) { return dosname(name, false); }

}  // namespace engine::filechooser
