/*
 * Shows the current track as a picture with its texts and buttons, and turns keys and pointer
 * moves into one outcome. Each round of the outer loop draws a fresh picture in a new window,
 * waits for that outcome, and closes the window before the editor or the next picture opens. The
 * steps share the track block and the track name in the current setup: the file chooser and the
 * editor change them, and the next round's drawing reads them back. Going round the loop is
 * therefore all it takes to show a changed track.
 */
#include "frontend/trackmenu.h"

#include <string>

#include "engine/dialogs.h"
#include "engine/display.h"
#include "engine/filechooser.h"
#include "engine/files.h"
#include "engine/fixmath.h"
#include "engine/loading.h"
#include "engine/menuinput.h"
#include "engine/texts.h"
#include "engine/toolkit.h"
#include "frontend/fonts.h"
#include "frontend/gamesetup.h"
#include "frontend/highscores.h"
#include "frontend/screen.h"
#include "frontend/main.h"
#include "frontend/trackeditor.h"
#include "frontend/trakdata.h"
#include "race/ground.h"
#include "race/horizon.h"
#include "race/raceshapes.h"
#include "race/simulation.h"
#include "race/tables.h"
#include "race/trackpath.h"
#include "race/trackpreview.h"
#include "race/viewsettings.h"

using engine::display::driverentries;

namespace frontend::trackmenu {
namespace {

namespace kit = engine::toolkit;
namespace mi = engine::menuinput;
using engine::keyboard::keycode;

constexpr int trackdisk = 3;
constexpr int16_t pleasewaity = 155, editorwaity = 130;
constexpr int16_t namey = 6, besty = 18, bestrowy = 30;
constexpr int16_t buttony = 172, buttonwidth = 94, buttonheight = 24;
constexpr uint32_t idlelimit = 6000;
using namespace engine::keyboard::keys;

// The values index buttonx, buttonkeys and areas and serve as the selection, so the order must
// stay left to right in all of them.
enum button : int { anothertrack = 0, edit = 1, mainmenu = 2, buttons = 3 };
constexpr int16_t buttonx[buttons] = {17, 113, 209};
constexpr const char* buttonkeys[buttons] = {"bmt", "bet", "bmm"};
// Each area encloses its button with a small margin: the first button covers x 17 to 110 and y 172
// to 195, its area 16 to 112 and 171 to 197. The same rectangles serve the blinking frame and the
// pointer test.
constexpr mi::area areas[buttons] = {{16, 112, 171, 197}, {112, 208, 171, 197}, {208, 304, 171, 197}};

uint8_t background() {
  return pc::peek8(race::ground::trackblock() + offsetof(gamesetup::trackblock, background));
}

// The whole track in 3D from the fixed camera, on its scenery.
void drawpreview() {
  race::horizon::loadscenery(background(), 0);
  // Without the shapes the track is left out and they are not freed, while the scenery is released
  // either way.
  const bool shapes = race::raceshapes::loadtrackshapes() == 0;
  engine::fixmath::setfieldofview(40, 40, 320, 200);
  race::simulation::resetrace(race::simulation::placecars);
  kit::drawtobufferclear();
  driverentries().setclip(0, 320, 0, 200);
  if (shapes) {
    race::trackpreview::drawtrackpreview();
    race::raceshapes::freetrackshapes();
  }
  race::horizon::freescenery();
}

// The track's name, its best time when it has one, and the three buttons.
void drawtexts() {
  kit::usedefaultfont();
  const std::string name = std::string("'") + gamesetup::currentsetup().trackname + "'";
  const uint16_t white = screen::logical(15);
  kit::shadowtext(name.c_str(), kit::centrex(name.c_str()), namey, white, 0);
  // Read again for each picture, since the track may have changed since the last one. A table that
  // fails to load or has an empty first entry leaves the best time out.
  if (highscores::loadhighscores(highscores::readtable) == 0 && !highscores::empty(highscores::entry(0))) {
    const std::string best = screen::text(engine::texts::mainresource(), "hs0");
    kit::shadowtext(best.c_str(), kit::centrex(best.c_str()), besty, white, 0);
    highscores::drawhighscorerow(0, bestrowy, white);
  }
  const pc::farptr tedit = engine::texts::openresource("tedit");
  for (int b = 0; b < buttons; ++b)
    kit::drawbutton(screen::text(tedit, buttonkeys[b]).c_str(), buttonx[b], buttony, buttonwidth, buttonheight,
                    screen::element(kit::buttonlight), screen::element(kit::buttondark),
                    screen::element(kit::buttonfill), 0);
  engine::texts::closeresource(tedit);
}

// The picture of the track menu in a new picture window.
pc::farptr drawmenu() {
  engine::dialogs::setpleasewaitheight(pleasewaity);
  engine::dialogs::pleasewait();
  const pc::farptr window = screen::openpicturewindow();
  drawpreview();
  drawtexts();
  return window;
}

// Another track file of the tracks folder; true when one was read.
bool picktrack() {
  const std::string title = screen::text(engine::texts::mainresource(), "trk");
  char name[engine::filechooser::namebytes];
  // The chooser starts from the current name in a copy, so cancelling leaves the setup's name and
  // the track block untouched.
  std::snprintf(name, sizeof name, "%s", gamesetup::currentsetup().trackname);
  if (!engine::filechooser::pickfile(startup::tracksfolder(), name, ".trk", title.c_str())) return false;
  std::snprintf(gamesetup::currentsetup().trackname, gamesetup::tracknamebytes, "%s", name);
  const std::string path = engine::files::makepath(startup::tracksfolder(), name, ".trk");
  gamesetup::readtrack(path.c_str(), race::ground::trackblock(), true);
  return true;
}

// The built-in editor on the current track, after the path analysis that
// puts its cursor where the track breaks; opened for a track the race
// refused, it says why.
void openeditor(bool refused) {
  mi::waitrelease();
  engine::dialogs::setpleasewaitheight(editorwaity);
  engine::dialogs::pleasewait();
  // The analysis runs even when its verdict is not passed on, because the editor takes its
  // starting cell from the summary.
  const uint16_t verdict = race::trackpath::buildtrackpath();
  trackeditor::trackeditor(refused ? verdict : 0);
}

// The menu's loop on its picture. Another track read, the editor or the
// main menu (chosen, Esc, or the menu left alone) end it.
enum outcome { newtrack, toeditor, tomainmenu };
outcome choose(pc::farptr window) {
  const uint16_t blink[2] = {screen::element(0), screen::element(1)};
  int selection = anothertrack;
  bool reveal = true, first = true;
  for (;;) {
    // Showing the picture again wipes the frame around the old selection. Only the first showing
    // uses effect 0; later ones appear at once.
    if (reveal) {
      kit::flashsprite(window, first ? 0 : kit::revealatonce);
      kit::drawtoscreen();
      kit::resetblink();
      first = reveal = false;
    }
    const uint16_t elapsed = kit::blinkrect(selection, areas, blink);
    if (kit::idleticks() > idlelimit) {
      // The caller gets the same outcome as for the main menu button; only this flag tells the
      // idle case apart.
      race::viewsettings::current().demo = 1;
      return tomainmenu;
    }
    const keycode key = mi::pollinput(elapsed);
    // The pointer is tested before the key, so a click acts on the button under it in the same
    // pass. A pointer resting on the selected button causes no redraw.
    if (const int hit = mi::hittest(areas); hit >= 0 && hit != selection) selection = hit, reveal = true;
    if (key == left || key == right) {
      // Adding buttons - 1 steps left without a negative remainder: from 0, (0 + 2) % 3 gives 2,
      // and right from 2 gives 0.
      selection = (selection + (key == right ? 1 : buttons - 1)) % buttons;
      reveal = true;
    } else if (key == escape || ((key == enter || key == space) && selection == mainmenu)) {
      return tomainmenu;
    } else if ((key == enter || key == space) && selection == edit) {
      return toeditor;
    } else if (key == enter || key == space) {
      if (picktrack()) return newtrack;
      // A cancelled choice stays in this loop, and the picture is shown again over what the
      // chooser drew.
      reveal = true;
    }
  }
}

}  // namespace

void trackmenu(bool editor) {
  engine::loading::askdisk(trackdisk);
  if (editor) openeditor(true);
  for (;;) {
    const pc::farptr window = drawmenu();
    const outcome chosen = choose(window);
    screen::closepicturewindow(window);
    if (chosen == tomainmenu) return;
    // A newly read track needs no branch here, as the next round draws it.
    if (chosen == toeditor) openeditor(false);
  }
}

}  // namespace frontend::trackmenu
