/*
 * Shows the tracks folder as a scrolling list from which a file can be picked or another folder
 * entered. buildfilelist gathers drives, folders and matching files, sorts them and marks the list
 * as new; pollfilelist, called repeatedly by the open dialog, then handles scrolling, highlighting
 * and clicks, and returns a name once a file is clicked. Clicking a folder changes the editor's
 * tracks folder and rebuilds the list in the same rectangle. Folders and drives carry a leading *
 * in the entries, which is taken off before display or use.
 */
#include "editor/filebrowser.h"

#include <algorithm>
#include <utility>

#include "editor/gfx/input.h"
#include "editor/gfx/text.h"
#include "editor/paths.h"
#include "editor/render.h"
#include "editor/state.h"
#include "editor/toolkit.h"
#include "editor/words.h"

namespace quarvel::filebrowser {

namespace {

constexpr uint16_t none = 65535;
constexpr gfx::colour filecolour = 0xFFA0A0F0, foldercolour = 0xFFA0F0A0, hovercolour = 0xFFFFFFFF;
constexpr double scrollpause = 0.03;

struct browserstate {
  std::vector<std::string> entries;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool rebuilding = false;
  std::string filter;
  // Counted from 1, so the entry on row r is entries[first + r - 1].
  size_t first = 1;
  // none in lastfirst matches no real position and so forces a full redraw on the next poll.
  uint16_t lastfirst = none, hovered = none, lasthovered = none;
  int lastwheel = 0;
  bool newlist = false;
};
browserstate state;

// The filter "trk;rpl" admits names ending in .trk or .rpl in any case. An empty item ends the
// search with no match, so an empty filter admits no files.
bool wanted(const std::string& file) {
  std::string name = words::lower(file);
  size_t start = 0;
  for (;;) {
    size_t end = state.filter.find(';', start);
    std::string extension = words::lower(words::trim(state.filter.substr(start, end - start)));
    if (extension.empty()) return false;
    std::string ending = "." + extension;
    if (name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
      return true;
    if (end == std::string::npos) return false;
    start = end + 1;
  }
}

bool folderentry(const std::string& entry) { return !entry.empty() && entry[0] == '*'; }
bool driveentry(const std::string& entry) { return folderentry(entry) && entry.back() == ':'; }

// Bubble sweeps until nothing moves; `before(a, b)` says a must precede b.
template <typename order>
void bubble(std::vector<std::string>& list, size_t count, order before) {
  // Neighbours swap when one must strictly precede the other, so equal entries keep their order
  // and a later sort preserves an earlier one. A test that held for equal entries would swap them
  // forever.
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (size_t i = 1; i < count; ++i)
      if (before(list[i], list[i - 1])) std::swap(list[i], list[i - 1]), swapped = true;
  }
}

int innerleft() { return state.x1 + 4; }
int innerright() { return state.x2 - 32; }

void drawentry(uint16_t row, gfx::colour c) {
  size_t index = state.first + row;  // 1-based
  if (index > state.entries.size()) return;
  const std::string& entry = state.entries[index - 1];
  std::string shown = folderentry(entry) ? "[" + entry.substr(1) + "]" : entry;
  // Cuts the name to whole characters of 8 pixels: a list from x 200 to 599 has its inner right
  // edge at 567, and (567 - 200 - 16) / 8 leaves 43.
  shown.resize(std::min(shown.size(), static_cast<size_t>((innerright() - state.x1 - 16) / 8)));
  gfx::drawtext(state.x1 + 16, state.y1 + 12 + 16 * row, shown, c);
}

gfx::colour normalcolour(uint16_t row) {
  size_t index = state.first + row;
  return index <= state.entries.size() && folderentry(state.entries[index - 1]) ? foldercolour : filecolour;
}

}  // namespace

const std::vector<std::string>& filelist() { return state.entries; }
size_t firstshown() { return state.first; }

void adddrives() {
  for (char letter = 'C'; letter <= 'Z'; ++letter) {
    std::string folder = paths::drivefolder(letter);
    if (!folder.empty() && paths::folderexists(folder) && state.entries.size() < maxentries)
      state.entries.push_back(std::string("*") + letter + ":");
  }
}

// Three stable passes: by name, folders before files, then drives before other folders. The second
// is needed because "!a.trk" sorts ahead of the * of a folder, the third because "*alps" sorts
// ahead of "*C:".
void sortfilelist() {
  std::vector<std::string>& list = state.entries;
  bubble(list, list.size(), [](const std::string& a, const std::string& b) { return words::lower(a) < words::lower(b); });
  bubble(list, list.size(),
         [](const std::string& a, const std::string& b) { return folderentry(a) && !folderentry(b); });
  size_t folders = 0;
  while (folders < list.size() && folderentry(list[folders])) ++folders;
  bubble(list, folders, [](const std::string& a, const std::string& b) { return !driveentry(a) && driveentry(b); });
}

void buildfilelist(const std::string& filter, int x1, int y1, int x2, int y2) {
  state.filter = filter;
  // x1 = 0 asks for a rebuild in the rectangle of the previous call, clearing the inside without
  // redrawing the frame.
  if (x1 != 0) {
    state.x1 = x1, state.y1 = y1, state.x2 = x2, state.y2 = y2;
    state.rebuilding = false;
    toolkit::drawbox(x1, y1, x2, y2);
  } else {
    state.rebuilding = true;
    gfx::lockscreen();
    gfx::fillbox(innerleft(), state.y1 + 4, innerright(), state.y2 - 4, render::panelcolour);
    gfx::unlockscreen();
  }
  state.newlist = true;
  state.entries.clear();
  adddrives();
  for (const paths::folderentry& entry : paths::listfolder(editor().tracksfolder)) {
    // The limit applies before sorting, so what is left out depends on the order of the folder
    // listing, not on the names.
    if (state.entries.size() >= maxentries) break;
    if (entry.folder) state.entries.push_back("*" + entry.name);
    else if (wanted(entry.name)) state.entries.push_back(entry.name);
  }
  sortfilelist();
  // On a rebuild the scroll buttons are still in the table; adding them again would duplicate
  // them.
  if (!state.rebuilding) {
    toolkit::addbutton(state.x2 - 24, state.y1, std::string(1, '\x18'), scrollup);
    toolkit::addbutton(state.x2 - 24, state.y2 - 32, std::string(1, '\x19'), scrolldown);
  }
}

void changefolder(const std::string& name) {
  std::string& folder = editor().tracksfolder;
  // A drive such as "c:" replaces the whole folder with "C:\"; other names are added to it.
  if (name.size() == 2 && name[1] == ':') {
    folder = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])))) + ":\\";
  } else if (name != "..") {
    folder += name + "\\";
  } else {
    // Up: cut after the separator before the last one.
    size_t found = std::string::npos;
    // The search starts one character before the last, which steps over the closing separator:
    // "C:\tracks\old\" becomes "C:\tracks\". With no earlier separator the current folder takes
    // its place.
    for (size_t i = folder.size() >= 2 ? folder.size() - 1 : 0; i-- > 0;)
      if (paths::isseparator(folder[i])) {
        found = i;
        break;
      }
    folder = found == std::string::npos ? paths::currentfolder() : folder.substr(0, found + 1);
  }
}

std::string pollfilelist() {
  // First poll of a new list. Waiting for the release keeps the click that opened a folder from
  // picking an entry of its contents, and reading the wheel afterwards keeps earlier turns from
  // scrolling it.
  if (state.newlist) {
    state.first = 1;
    state.lastfirst = state.hovered = state.lasthovered = none;
    state.newlist = false;
    toolkit::waitforrelease();
    state.lastwheel = gfx::pollmouse().wheel;
  }
  gfx::mousestate mouse = gfx::pollmouse();
  uint16_t clicked = toolkit::pollbuttons();
  size_t count = state.entries.size();
  bool scrolled = false;
  if (mouse.wheel > state.lastwheel || clicked == scrollup) {
    if (state.first > 1) --state.first, scrolled = true;
  } else if (mouse.wheel < state.lastwheel || clicked == scrolldown) {
    // With 30 entries first stops at 13, which puts entry 30 on row 17. Adding 17 to first, not
    // taking it from count, avoids an unsigned wrap on short lists.
    if (state.first + 17 < count) ++state.first, scrolled = true;
  }
  state.lastwheel = mouse.wheel;
  if (state.first != state.lastfirst) {
    gfx::lockscreen();
    gfx::fillbox(innerleft(), state.y1 + 4, innerright(), state.y2 - 4, render::panelcolour);
    for (uint16_t row = 0; row < visiblerows; ++row) drawentry(row, normalcolour(row));
    gfx::unlockscreen();
    state.lastfirst = static_cast<uint16_t>(state.first);
    // The redraw painted the rows in their normal colours, so the highlight has to be drawn again
    // below.
    state.lasthovered = none;
  }
  bool inside = state.x1 + 16 <= mouse.x && mouse.x <= innerright() && state.y1 + 12 <= mouse.y &&
                mouse.y <= state.y2 - 12;
  // With y1 = 104, y = 150 gives (150 - 104 - 12) / 16 = row 2.
  state.hovered = inside ? static_cast<uint16_t>((mouse.y - state.y1 - 12) / 16) : none;
  if (state.hovered != state.lasthovered) {
    gfx::lockscreen();
    if (state.lasthovered != none) drawentry(state.lasthovered, normalcolour(state.lasthovered));
    if (state.hovered != none) drawentry(state.hovered, hovercolour);
    gfx::unlockscreen();
    state.lasthovered = state.hovered;
  }
  // The last test rejects the blank rows below a short list.
  if (mouse.buttons == gfx::leftbutton && state.hovered != none && state.first + state.hovered <= count) {
    std::string entry = state.entries[state.first + state.hovered - 1];
    if (!folderentry(entry)) return entry;
    changefolder(entry.substr(1));
    // Rebuilding sets newlist, so the next poll starts again at the top; this one returns no name.
    buildfilelist(state.filter, 0, 0, 0, 0);
  }
  // The pause sets the pace of the scroll buttons; the wheel scrolls without it.
  if ((clicked == scrollup || clicked == scrolldown) && scrolled) gfx::pause(scrollpause);
  return "";
}

}  // namespace quarvel::filebrowser
