/*
 * Pages through the computer drivers and nobody, and writes the choice into the game setup.
 * selectopponent works on one session, which holds the loaded resources, the window and the number
 * of the driver shown. When that number changes, release gives up the old window and text resource
 * and drawscreen builds the new ones; this order matters, since drawscreen overwrites both
 * handles. The number reaches the setup only when the car selection opens or when finish runs at
 * the end.
 */
#include "frontend/opponentselect.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/dialogs.h"
#include "engine/display.h"
#include "engine/loading.h"
#include "engine/memory.h"
#include "engine/menuinput.h"
#include "engine/resources.h"
#include "engine/texts.h"
#include "engine/toolkit.h"
#include "frontend/carselect.h"
#include "frontend/fonts.h"
#include "frontend/gamesetup.h"
#include "frontend/screen.h"

using engine::display::driverentries;

namespace frontend::opponentselect {
namespace {

namespace kit = engine::toolkit;
namespace mi = engine::menuinput;
using engine::keyboard::keycode;

constexpr int opponentdisk = 4;
// Drivers are numbered 1 to 6; 0 stands for nobody.
constexpr int drivers = 6;
using namespace engine::keyboard::keys;

// The values index buttonkeys, buttonx and areas, and step walks them in this order from left to
// right, so all four must change together.
enum button : int { previous = 0, next = 1, none = 2, car = 3, done = 4, buttons = 5 };
constexpr const char* buttonkeys[buttons] = {"bla", "bnx", "bcl", "bca", "bdo"};
constexpr int16_t buttonx[buttons] = {21, 77, 133, 189, 245};
constexpr int16_t buttony = 178, buttonwidth = 54, buttonheight = 18;
// Left, right, top and bottom, starting one pixel outside the button: the second button is drawn
// from x 77 and y 178, its area begins at 76 and 177.
constexpr mi::area areas[buttons] = {
    {20, 76, 177, 197}, {76, 132, 177, 197}, {132, 188, 177, 197}, {188, 244, 177, 197}, {244, 300, 177, 197}};
constexpr int16_t textx = 12, texty = 33;
// The portraits use the maps '0' to '6', chosen by their own digit; the rest of the screen uses
// this one.
constexpr char framemap = '7';

// resource stays null while nobody is shown, and release tests for that.
struct session {
  pc::farptr misc, pictures, resource, window;
  int opponent = 0;
};

// Gives a single character, so it holds for 0 to 9 only. Driver 3 becomes '3', which names the
// text resource "opp3", the portrait "opp3" and the colour map.
char digit(int opponent) { return static_cast<char>('0' + opponent); }

// A picture of "zrosel" through the colour map the digit selects.
void drawpicture(const session& s, const std::string& key, char map) {
  // The map must be in place before the shape is drawn, and each call loads its own because the
  // screen mixes shapes of different maps.
  driverentries().loadcolourmap(s.pictures, map);
  driverentries().putkeyedclippos(engine::resources::locateshape(s.pictures, key.c_str()));
}

// The text in the small font, black on white, a line at each "]".
void drawdescription(const std::string& text) {
  fonts::usesmallfont();
  driverentries().setfontcolours(0, screen::logical(15));
  const auto height = static_cast<int16_t>(pc::peek16(fonts::smallfont() + 14));
  int16_t y = texty;
  // With "ab]c" the first pass draws "ab" and sets from to 3, the second draws "c" and sets it to
  // 5, past the size of 4, which ends the loop. A missing "]" makes find return npos, which min
  // cuts down to the size.
  for (size_t from = 0; from <= text.size(); y = static_cast<int16_t>(y + height)) {
    const size_t end = std::min(text.find(']', from), text.size());
    driverentries().drawtextbox(text.substr(from, end - from).c_str(), textx, y);
    from = end + 1;
  }
  kit::usedefaultfont();
}

void drawscreen(session& s) {
  engine::loading::askdisk(opponentdisk);
  if (s.opponent != 0) s.resource = engine::texts::openresource(("opp" + std::string(1, digit(s.opponent))).c_str());
  s.window = screen::openpicturewindow();
  // From here everything is composed in the buffer, and flashsprite then shows the finished
  // window.
  kit::drawtobufferclear();
  drawpicture(s, "scrn", framemap);
  for (int b = 0; b < buttons; ++b)
    kit::drawbutton(screen::text(s.misc, buttonkeys[b]).c_str(), buttonx[b], buttony, buttonwidth, buttonheight,
                    screen::element(kit::buttonlight), screen::element(kit::buttondark),
                    screen::element(b == car && s.opponent == 0 ? engine::dialogs::disabledelement : kit::buttonfill),
                    0);
  drawpicture(s, std::string("opp") + digit(s.opponent), digit(s.opponent));
  // Drawn after the portrait and with the frame's map, so it lies over the portrait.
  drawpicture(s, "clip", framemap);
  drawdescription(s.opponent != 0 ? screen::text(s.resource, "des") : screen::text(s.misc, "rac"));
  kit::flashsprite(s.window, 0);
  kit::drawtoscreen();
}

void release(session& s) {
  screen::closepicturewindow(s.window);
  s.window = {};
  if (!s.resource.isnull()) engine::texts::closeresource(s.resource);
  // Clearing the handle keeps a second release from closing the same resource twice.
  s.resource = {};
}

int step(int selection, int direction, bool withcar) {
  // Adding the button count keeps the remainder from going negative: from 0 to the left gives (0 -
  // 1 + 5) % 5 = 4. Without a car the loop takes one more step, so Right from 2 passes 3 and ends
  // on 4.
  do selection = (selection + direction + buttons) % buttons;
  while (selection == car && !withcar);
  return selection;
}

// Done: an opponent without a car of its own drives the player's in the
// other paint set; no opponent leaves no car chosen either.
void finish(int opponent) {
  gamesetup::gamesetup& setup = gamesetup::currentsetup();
  setup.opponent = static_cast<uint8_t>(opponent);
  if (opponent == 0) {
    // The mark sits in the first byte of the car id alone. The test below casts that byte back to
    // uint8_t because a plain char may be signed.
    setup.opponentcar[0] = static_cast<char>(gamesetup::nocar);
  } else if (static_cast<uint8_t>(setup.opponentcar[0]) == gamesetup::nocar) {
    std::memcpy(setup.opponentcar, setup.playercar, gamesetup::carid);
    // Only the lowest bit of the player's paint counts: 0 gives 1, 1 gives 0 and 2 gives 1.
    setup.opponentpaint = static_cast<uint8_t>(1 - (setup.playerpaint & 1));
    setup.opponentgearbox = 0;
  }
}

}  // namespace

void selectopponent() {
  engine::loading::askdisk(opponentdisk);
  session s;
  s.misc = engine::texts::openresource("misc");
  s.pictures = engine::loading::loadwithretry(engine::loading::chunkyshapefile, "zrosel");
  s.opponent = gamesetup::currentsetup().opponent;
  kit::resetblink();
  const uint16_t blink[2] = {screen::element(0), screen::element(1)};
  int selection = done;
  bool changed = true;
  for (;;) {
    if (changed) {
      release(s);
      drawscreen(s);
      kit::resetblink();
      changed = false;
    }
    const keycode key = mi::pollinput(kit::blinkrect(selection, areas, blink));
    const int hit = mi::hittest(areas);
    // A hit on the car button is dropped while nobody is chosen, the same rule that step applies
    // to the arrow keys.
    const int chosen = hit == car && s.opponent == 0 ? -1 : hit;
    auto select = [&](int b) {
      // The hit test runs on each pass, so without this return a pointer resting on a button would
      // keep restarting the blinking.
      if (b == selection) return;
      selection = b;
      kit::flashsprite(s.window, kit::revealatonce);
      kit::resetblink();
    };
    if (chosen >= 0) select(chosen);
    if (key == left || key == right) select(step(selection, key == right ? 1 : -1, s.opponent != 0));
    // Enter, Space and Escape all act on the selected button.
    if (key != enter && key != space && key != escape) continue;
    switch (selection) {
      // Previous wraps from 1 to 6, and also goes from nobody to 6; next wraps from 6 to 1.
      // Neither reaches 0, which only the button for nobody sets.
      case previous: s.opponent = s.opponent <= 1 ? drivers : s.opponent - 1, changed = true; break;
      case next: s.opponent = s.opponent == drivers ? 1 : s.opponent + 1, changed = true; break;
      case none:
        // Compared before the number is cleared, so the screen is rebuilt only if a driver was
        // shown.
        changed = s.opponent != 0;
        s.opponent = 0;
        break;
      case car: {
        // The portrait stays on the screen, where the car selection takes it from.
        mi::waitrelease();
        release(s);
        gamesetup::gamesetup& setup = gamesetup::currentsetup();
        setup.opponent = static_cast<uint8_t>(s.opponent);
        carselect::selectcar(setup.opponentcar, setup.opponentpaint, setup.opponentgearbox, s.opponent, s.misc);
        // The window and the text resource were released above, so the screen has to be built
        // again even if the driver is the same.
        changed = true;
        break;
      }
      default:
        finish(s.opponent);
        release(s);
        engine::memory::releasememory(s.pictures);
        engine::texts::closeresource(s.misc);
        return;
    }
  }
}

}  // namespace frontend::opponentselect
