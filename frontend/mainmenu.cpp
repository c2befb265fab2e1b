/*
 * Runs a picture menu with five selectable areas and a dialog loop for the options. mainmenu draws
 * the picture into a window, shows it and polls until a key ends the loop; the index of the
 * selected area is at once the position in the tables and the returned choice. optionsmenu opens
 * the same dialog again and again over the texts of "misc" and passes each button to its own box,
 * until the player leaves or a replay has been loaded. Each of the two gives back what it opened
 * before it returns.
 */
#include "frontend/mainmenu.h"

#include <cstring>
#include <string>

#include "engine/dialogs.h"
#include "engine/display.h"
#include "engine/filechooser.h"
#include "engine/hotkeydialogs.h"
#include "engine/input.h"
#include "engine/loading.h"
#include "engine/menuinput.h"
#include "engine/memory.h"
#include "engine/resources.h"
#include "engine/texts.h"
#include "engine/toolkit.h"
#include "frontend/screen.h"
#include "frontend/startup.h"
#include "race/replayfile.h"
#include "race/viewsettings.h"

using engine::display::driverentries;

namespace frontend::mainmenu {

// Each row holds left, right, top and bottom in picture coordinates: the track area spans x 190 to
// 253 and y 76 to 122. The rows must stay in the order of choice, because mainmenu returns the row
// index as its result.
const std::array<engine::menuinput::area, areacount> areas = {{
    {105, 208, 119, 197},  // drive
    {66, 107, 77, 120},    // car
    {5, 67, 114, 170},     // opponent
    {190, 253, 76, 122},   // track
    {255, 312, 116, 166},  // options
}};
// The two tables are inverses and each forms one ring through the five areas: Left leads from
// drive (0) to car (1), opponent (2), options (4), track (3) and back to drive. An entry outside 0
// to 4 would index past the tables on the next key.
const std::array<int16_t, areacount> leftof = {1, 2, 4, 0, 3};
const std::array<int16_t, areacount> rightof = {3, 0, 1, 4, 2};

namespace {

namespace tk = engine::toolkit;
namespace dlg = engine::dialogs;
using engine::keyboard::keycode;

using namespace engine::keyboard::keys;
constexpr uint32_t idlelimit = 6000;

// The options box's buttons, and the input devices' box.
enum optionbutton : int16_t {
  // These values are compared with showdialog's result, so they have to follow the order of the
  // buttons in the "mop" text.
  inputdevice = 0, music = 1, sound = 2, loadreplay = 3, performance = 4, quit = 5, done = 6
};
enum device : int16_t { keyboard = 0, joystick = 1, mouse = 2 };

// The picture is drawn into the buffer, not yet on the screen. The shapes can be released once the
// drawing is done, so the returned window is all that the caller has to close.
pc::farptr drawmenupicture() {
  const pc::farptr window = screen::openpicturewindow();
  const pc::farptr pictures = engine::loading::loadwithretry(engine::loading::shapefile, "zrmsel");
  tk::drawtobuffer();
  driverentries().putshapepos(engine::resources::locateshape(pictures, "scrn"));
  engine::memory::releasememory(pictures);
  return window;
}

void chooseinputdevice(pc::farptr misc) {
  // The mouse is tested first and wins over an enabled joystick. Only bit 0 of joystickenabled
  // counts here, so a value of 2 still gives the keyboard.
  const int16_t current = engine::input::mousecontrol() ? mouse : (engine::input::joystickenabled() & 1) ? joystick : keyboard;
  switch (dlg::showdialog(dlg::choose, true, engine::texts::locatetext(misc, "mid"), dlg::centred, dlg::centred,
                          screen::element(dlg::disabledelement), {}, current)) {
    case keyboard: engine::hotkeydialogs::keyboarddialog(); break;
    case joystick: engine::hotkeydialogs::joystickdialog(); break;
    case mouse: engine::hotkeydialogs::mousedialog(); break;
    default: break;
  }
}

// The replay chooser; true once a replay is in the replay area. A file the
// replay loader refuses is named in a box, and the options stay open.
bool choosereplay(pc::farptr misc) {
  char name[engine::filechooser::namebytes] = "DEFAULT";
  const std::string title = screen::text(engine::texts::mainresource(), "rep");
  // Any result but 1 counts as no choice and leaves before the loader is touched.
  if (engine::filechooser::pickfile(startup::replaysfolder(), name, ".rpl", title.c_str()) != 1) return false;
  dlg::setpleasewaitheight(150);
  dlg::pleasewait();
  // Zero is the loader's success value; anything else goes on to the box with the reason.
  if (race::replayfile::loadreplay(startup::replaysfolder(), name) == 0) return true;
  const std::string refused = screen::text(misc, "rpx") + race::replayfile::replayrefusal() + "]";
  tk::drawtoscreen();
  dlg::showdialog(dlg::waitinput, true, refused, dlg::centred, dlg::centred, screen::element(dlg::frameelement));
  return false;
}

// The cursor is hidden from the clearing to the last text, so that it does not get mixed up with
// the drawing beneath it.
void drawoptionsscreen(pc::farptr misc) {
  engine::menuinput::hidecursor();
  tk::drawtoscreen();
  driverentries().clearwindow(screen::element(22));
  for (const auto& [key, y] : {std::pair{"gvor", 6}, std::pair{"gver", 16}}) {
    const std::string t = screen::text(misc, key);
    tk::shadowtext(t.c_str(), tk::centrex(t.c_str()), static_cast<int16_t>(y), screen::logical(15), 0);
  }
  engine::menuinput::showcursor();
}

}  // namespace

int16_t mainmenu() {
  dlg::pleasewait();
  dlg::setpleasewaitheight(180);
  const pc::farptr window = drawmenupicture();
  const uint16_t blink[2] = {screen::element(0), screen::element(1)};
  // No area has the index -1, so the first pass always finds a difference and shows the picture.
  int16_t selection = drive, shown = -1;
  bool first = true;
  int16_t result = back;
  for (;;) {
    if (selection != shown) {
      // Showing the whole picture again wipes the blinking frame off the area just left. Only the
      // first showing uses mode 0; later ones appear at once.
      tk::flashsprite(window, first ? 0 : tk::revealatonce);
      first = false;
      tk::drawtoscreen();
      tk::resetblink();
      shown = selection;
    }
    keycode key = engine::menuinput::pollinput(tk::blinkrect(selection, areas, blink));
    // The track menu left alone sets the flag too and comes back here.
    if (tk::idleticks() > idlelimit || race::viewsettings::current().demo) {
      tk::resetblink();
      race::viewsettings::current().demo = 1;
      selection = drive;
      key = enter;
    }
    // The hit test comes before the key test, so Enter or Space in the same pass acts on the area
    // that was hit.
    if (const int hit = engine::menuinput::hittest(areas); hit >= 0) selection = static_cast<int16_t>(hit);
    if (key == enter || key == space) {
      result = selection;
      break;
    }
    // result still holds back here, which is how Esc gives -1.
    if (key == escape) break;
    if (key == left) selection = leftof[static_cast<size_t>(selection)];
    if (key == right) selection = rightof[static_cast<size_t>(selection)];
    if (key != 0) tk::resetblink();
  }
  screen::closepicturewindow(window);
  return result;
}

bool optionsmenu() {
  const pc::farptr misc = engine::texts::openresource("misc");
  drawoptionsscreen(misc);
  int16_t last = inputdevice;
  for (;;) {
    const int16_t r = dlg::showdialog(dlg::choose, true, engine::texts::locatetext(misc, "mop"), dlg::centred,
                                      dlg::centred, screen::element(dlg::frameelement), {}, last);
    // Done and every negative result end the loop alike, and both then close the resource below.
    if (r == done || r < 0) break;
    last = r;
    switch (r) {
      case inputdevice: chooseinputdevice(misc); break;
      case music: engine::hotkeydialogs::musicdialog(); break;
      case sound: engine::hotkeydialogs::sounddialog(); break;
      case performance: engine::hotkeydialogs::performancedialog(); break;
      // Should the quit box return, the loop simply opens the options again.
      case quit: engine::hotkeydialogs::quitdialog(); break;
      case loadreplay:
        if (choosereplay(misc)) {
          engine::texts::closeresource(misc);
          return true;
        }
        // Without a loaded replay the chooser and its boxes have drawn over the background, so it
        // is rebuilt before the options box opens again.
        drawoptionsscreen(misc);
        break;
      default: break;  // no other button
    }
  }
  engine::texts::closeresource(misc);
  return false;
}

}  // namespace frontend::mainmenu
