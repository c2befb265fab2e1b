/*
 * Runs the editor's modal dialogs and the toolbar that opens three of them. Each dialog draws over
 * the map, polls the mouse and buttons in its own loop until it has an answer, and then waits for
 * the mouse button to come up, so that the closing click is not taken for one on whatever lies
 * beneath. Load and Save share filedialog for the name and differ in what they do with it. The
 * results go into the editor state and the track map, and the covered parts of the screen are
 * redrawn on the way out.
 */
#include "editor/dialogs.h"

#include <string>

#include "editor/atlas.h"
#include "editor/filebrowser.h"
#include "editor/gfx/backend.h"
#include "editor/gfx/image.h"
#include "editor/gfx/input.h"
#include "editor/gfx/text.h"
#include "editor/paths.h"
#include "editor/render.h"
#include "editor/state.h"
#include "editor/toolkit.h"
#include "editor/trackfile.h"
#include "editor/trackmap.h"

namespace quarvel::dialogs {

namespace {

using namespace toolkit;

constexpr int none = -1;
constexpr gfx::colour labelcolour = 0xFF46C8F0, contactcolour = 0xFF32C8F0;

struct dialogstate {
  int hoveredicon = none;
};
dialogstate state;

// The panel colour is filled in first because both copies are transparent: without it an old
// highlight would show through. Icon 2 lands at x 96 to 127 and comes from x 144 in the atlas.
void drawicon(int icon, bool highlighted) {
  int x = 32 + 32 * icon;
  gfx::fillbox(x, 96, x + 31, 127, render::panelcolour);
  if (highlighted) gfx::copyimage(atlas::atlasimage(), 352, 192, 32, 32, x, 96, gfx::copymode::transparent);
  gfx::copyimage(atlas::atlasimage(), 80 + 32 * icon, 192, 32, 32, x, 96, gfx::copymode::transparent);
}

void redrawall() {
  render::drawmap();
  render::drawpanel();
}

// The layout the load and save dialogs share; true when the user chose
// the dialog's own button, with the name in `name`.
bool filedialog(const std::string& title, const std::string& action, std::string& name) {
  // The button table is emptied before the file list is built, since buildfilelist adds its two
  // scroll buttons to the same table.
  clearbuttons();
  drawdialog(28, 28, title);
  drawbox(200, 64, 599, 95);
  filebrowser::buildfilelist("trk;rpl", 200, 104, 599, 415);
  addbutton(416, 424, " Cancel ", 2);
  addbutton(512, 424, action, 1);
  namefield& f = field();
  f = namefield{};
  f.reset = true;
  // The list's scroll buttons share the table; only the dialog's own two end it.
  uint16_t answer = 0;
  while (answer != 1 && answer != 2) {
    answer = pollbuttons();
    if (std::string picked = filebrowser::pollfilelist(); !picked.empty()) {
      name = picked;
      // The cursor goes to the end of the picked name, so typing carries on from there.
      f.cursor = static_cast<int16_t>(name.size());
      gfx::lockscreen();
      drawbox(200, 64, 599, 95);
      std::string shown = name;
      if (shown.size() < 30) shown.resize(30, ' ');
      gfx::drawtext(216, 72, shown, textcolour);
      gfx::unlockscreen();
    }
    edittextfield(name);
  }
  clearbuttons();
  waitforrelease();
  // The dialog's own button with an empty name counts as a cancel.
  return answer == 1 && !name.empty();
}

// Drawing the map first removes the dialog that was open, so the error box stands on a clean map.
void report(const std::string& problem) {
  render::drawmap();
  showerror(problem);
}

}  // namespace

void polltoolbar() {
  gfx::mousestate mouse = gfx::pollmouse();
  // The three icons lie side by side, 32 pixels each: x = 70 gives (70 - 32) / 32 = 1, the save
  // icon.
  int icon = mouse.x >= 32 && mouse.x < 128 && mouse.y >= 96 && mouse.y < 128 ? (mouse.x - 32) / 32 : none;
  // Icons are redrawn when the pointer moves to another one, not on each poll; the old one loses
  // its highlight before the new one gets it.
  if (icon != state.hoveredicon) {
    gfx::lockscreen();
    if (state.hoveredicon != none) drawicon(state.hoveredicon, false);
    if (icon != none) drawicon(icon, true);
    gfx::unlockscreen();
    state.hoveredicon = icon;
  }
  // The comparison is for equality, so the left button held together with another does nothing.
  if (icon == none || mouse.buttons != gfx::leftbutton) return;
  if (icon == 0) newtrack();
  else if (icon == 1) savedialog();
  else loaddialog();
}

void newtrack() {
  uint16_t answer = confirm("Start New Track", "Current track data will be lost!",
                            "Are you sure you want to clear the map?", "   OK   ", " Cancel ");
  if (answer == 1) {
    trackmap::newmap();
    editor().modified = false;
    // With the name cleared, the next save dialog starts with an empty field instead of the old
    // track's name.
    editor().trackname.clear();
  }
  waitforrelease();
  redrawall();
}

void loaddialog() {
  std::string name;
  if (filedialog("Load Track", "  Load  ", name)) {
    name = trackfile::withextension(name);
    std::string path = editor().tracksfolder + name;
    if (!paths::fileexists(path)) {
      report("File not found or wrong name");
    } else if (std::string problem = trackfile::readtrack(path); !problem.empty()) {
      report(problem);
    } else {
      // The name changes after a successful read, so a missing or unreadable file leaves the
      // current track's name as it was.
      editor().trackname = name;
      render::drawmap();
    }
  } else {
    render::drawmap();
  }
  render::drawpanel();
}

void savedialog() {
  // The dialog opens with the current track's name, ready to be saved under again.
  std::string name = editor().trackname;
  if (filedialog("Save Track", "  Save  ", name)) {
    name = trackfile::withextension(name);
    std::string path = editor().tracksfolder + name;
    // The order of these tests matters: an existing file, replay or not, needs the user's consent,
    // and the tests for a new file are reached when nothing has that name.
    if (paths::fileexists(path)) {
      render::drawmap();
      uint16_t answer = confirm("Warning!", "A track with that name already exists.",
                                "Are you sure you want to OVERWRITE it?", "  SAVE  ", " Cancel ");
      waitforrelease();
      if (answer == 1) {
        if (std::string problem = trackfile::writetrack(path); !problem.empty()) report(problem);
        else editor().trackname = name;
      }
    } else if (trackfile::isreplay(name)) {
      // A track can be written into a replay that is already there, but a replay cannot be started
      // from nothing.
      report("Can't write to replay if it doesn't exist");
    } else if (!paths::creatable(path)) {
      report("Invalid track file name");
    } else if (std::string problem = trackfile::writetrack(path); !problem.empty()) {
      report(problem);
    } else {
      editor().trackname = name;
    }
  }
  redrawall();
}

// The row number is at once the index of the name, the atlas row of the sample strip (12 + b) and
// the value stored in the map, so the names must keep their order.
void choosebackground() {
  static const char* const names[] = {"Desert", "Tropical", "Alipne", "City", "Country"};
  drawdialog(20, 20, "Select Background");
  for (int b = 0; b < 5; ++b) {
    drawcentredtext(140 + 40 * b, names[b], labelcolour);
    gfx::lockscreen();
    // Ten cells from x 320 to 479, the same span the mouse test below accepts.
    for (int i = 0; i < 10; ++i) render::drawatlascell(11 + i, 12 + b, 400 + 16 * (i - 5), 156 + 40 * b);
    gfx::unlockscreen();
  }
  for (;;) {
    gfx::mousestate mouse = gfx::pollmouse();
    if (mouse.buttons == 0) continue;
    // Any button other than the left alone closes the chooser with the background unchanged; a
    // left click outside the rows keeps it open.
    if (mouse.buttons != gfx::leftbutton) break;
    // Rows are 40 pixels apart and 32 high: y = 185 gives remainder 5 and row 1, while y = 175
    // gives remainder 35 and falls in the gap.
    if (mouse.x >= 320 && mouse.x < 480 && mouse.y >= 140 && mouse.y < 340 && (mouse.y - 140) % 40 < 32) {
      trackmap::map().background = static_cast<uint8_t>((mouse.y - 140) / 40);
      break;
    }
  }
  waitforrelease();
}

void showabout() {
  static const struct {
    int y;
    const char* text;
  } lines[] = {
      {96, "Track editor for Vortag v1.0 and v1.1"},
      {112, "Made by the Vortag crew, 2024"},
      {240, "Thank you for testing my editor!!"},
      {256, "For everyone who ever raced these tracks,"},
      {272, "for the league organisers who kept the"},
      {288, "tournaments running year after year,"},
      {304, "and for the makers of the game who gave"},
      {320, "us a world of tiles to build on."},
      {352, "Contact:"},
  };
  drawdialog(25, 25, "Quarvel 2.1");
  for (const auto& line : lines) drawcentredtext(line.y, line.text, textcolour);
  drawcentredtext(368, "quarvel@vortag.example", contactcolour);
  clearbuttons();
  addbutton(352, 400, " Continue ", 1);
  // Either the button or a key closes the box; the key is polled when the button has not been
  // pressed.
  while (pollbuttons() != 1 && gfx::pollkey() == gfx::nokey) {
  }
  clearbuttons();
  waitforrelease();
  render::drawmap();
}

void quiteditor() {
  // Starting from 1 makes an unmodified map quit without a question.
  uint16_t answer = 1;
  if (editor().modified) {
    answer = confirm("Quit Quarvel", "Current track data will be lost!",
                     "Are you sure you want to leave the program?", "  Quit  ", "  Stay  ");
  }
  if (answer == 1) {
    atlas::freeatlas();
    gfx::terminate(0);
  }
  waitforrelease();
  redrawall();
}

}  // namespace quarvel::dialogs
