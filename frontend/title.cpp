/*
 * Plays the title pictures, the intro animation and the credits until a key is pressed. Each step
 * that waits gives back zero when it ran its course, and its caller goes on only then; a nonzero
 * value passes straight up. titlesequence collects it in result rather than returning at once, so
 * that window, pictures and music are released on each path. Still images are composed in the
 * picture window and revealed by flashsprite, while the sliding arrow is drawn directly on the
 * screen.
 */
#include "frontend/title.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "engine/dialogs.h"
#include "engine/display.h"
#include "engine/loading.h"
#include "engine/memory.h"
#include "engine/menuinput.h"
#include "engine/menumusic.h"
#include "engine/resources.h"
#include "engine/texts.h"
#include "engine/toolkit.h"
#include "frontend/intro.h"
#include "frontend/screen.h"

using engine::display::driverentries;

namespace frontend::title {
namespace {

namespace tk = engine::toolkit;

constexpr uint16_t pictureticks = 400;
constexpr uint16_t creditticks = 500;
constexpr uint16_t frameticks = 5;
// Right of the 320-pixel screen, so the arrow comes in from outside.
constexpr int16_t slidestart = 330;
// At two pixels a tick, 32 pixels cover the trail of up to 16 ticks between two passes.
constexpr int16_t slidestrip = 32;

// A text of "cred" and the element colours of the text and its shadow.
struct credit {
  const char* key;
  int16_t x, y;
  int colour, shadow;
};

// The headings and the seventeen names ("n01" to "n17") in the order the
// credits list them.
constexpr int namecolour = 3, nameshadow = 4;
constexpr credit headings[] = {
    {"cre", 120, 0, 5, 6},  {"des", 20, 32, 7, 8},   {"mus", 20, 92, 13, 14},
    {"pro", 172, 32, 9, 10}, {"opr", 172, 56, 9, 10}, {"art", 172, 84, 11, 12},
};
struct nameplace {
  int16_t x, y;
};
// Entry i is the place of text i + 1, so the order here must follow the numbering of the texts.
constexpr nameplace names[] = {
    {60, 12},  {104, 20},                                           // under the title
    {20, 44},  {20, 52},  {20, 60},  {20, 68}, {20, 76},            // design
    {20, 104}, {20, 112}, {20, 120},                                // music
    {172, 44},                                                      // production
    {172, 64}, {172, 72},                                           // operations
    {172, 96}, {172, 104}, {172, 112}, {172, 120},                  // art
};
static_assert(std::size(names) == 17);

// One picture of the title, dissolved in and held; the key that cut it short.
keycode showpicture(pc::farptr pictures, const char* key) {
  tk::drawtobufferclear();
  driverentries().putshapepos(engine::resources::locateshape(pictures, key));
  // A key during the dissolve skips the hold as well.
  if (const keycode k = tk::flashsprite(tk::picturewindow(), 0)) return k;
  return tk::delayticks(pictureticks);
}

void drawcredits() {
  const pc::farptr cred = engine::texts::openresource("cred");
  tk::drawtobufferclear();
  for (const credit& h : headings)
    tk::shadowtext(screen::text(cred, h.key).c_str(), h.x, h.y, screen::element(h.colour), screen::element(h.shadow));
  for (size_t i = 0; i < std::size(names); ++i) {
    // Adding 101 and cutting the first digit pads the number to two digits: i = 0 gives "101" and
    // so "n01", i = 16 gives "117" and so "n17".
    const std::string key = "n" + std::to_string(101 + i).substr(1);
    tk::shadowtext(screen::text(cred, key.c_str()).c_str(), names[i].x, names[i].y, screen::element(namecolour),
                   screen::element(nameshadow));
  }
  engine::texts::closeresource(cred);
}

// The arrow comes in from the right edge to its place, two pixels a tick,
// the strip it leaves behind cleared.
bool slidearrow(pc::farptr arrow) {
  const driver::shape h = screen::header(arrow);
  const int16_t width = screen::pixelwidth(arrow);
  for (int16_t x = slidestart; x > h.posx;) {
    const uint16_t elapsed = tk::elapsedticks();
    if (engine::menuinput::pollinput(elapsed)) return true;
    // The step follows the elapsed time, and max stops it at the arrow's place: from 12 with posx
    // 10, three ticks would reach 6 but give 10. The step is worked out in 32 bits, as twice a
    // 16-bit tick count may not fit in 16.
    x = static_cast<int16_t>(std::max<int32_t>(h.posx, x - 2 * int32_t{elapsed}));
    engine::menuinput::hidecursor();
    tk::drawtoscreen();
    driverentries().putshapeclipxy(arrow, x, h.posy);
    // The strip starts at the arrow's new right edge, so it clears only what the arrow has just
    // left.
    driverentries().fillrect(static_cast<int16_t>(x + width), h.posy, slidestrip, static_cast<int16_t>(h.height), 0);
  }
  return false;
}

// The band under the finished arrow's top shows each frame in turn.
bool animatearrow(pc::farptr pictures, int16_t band) {
  const pc::farptr window = tk::picturewindow();
  for (char frame = '1'; frame <= '8'; ++frame) {
    const char key[] = {'a', 'r', 'w', frame, '\0'};
    // Each frame is composed in the window and then copied, so the emptied band is not seen
    // between two frames.
    tk::drawtobuffer();
    driverentries().fillrect(0, band, 320, static_cast<int16_t>(200 - band), 0);
    driverentries().putshapepos(engine::resources::locateshape(pictures, key));
    engine::menuinput::hidecursor();
    tk::drawtoscreen();
    // Limits the copy to the rows from band down; those above keep what the screen shows. The full
    // clip is put back straight after, for later drawing.
    driverentries().setclip(0, 320, band, 200);
    driverentries().putshapeclippos(engine::display::windowblock(window));
    driverentries().setclip(0, 320, 0, 200);
    if (tk::delayticks(frameticks)) return true;
  }
  return false;
}

}  // namespace

keycode showtitlepictures(pc::farptr pictures) {
  engine::menuinput::hidecursor();
  tk::drawtoscreenclear();
  const pc::farptr production = engine::resources::locateshape(pictures, "prod");
  // The height suits the picture about to be shown: 160 when "prod" starts below the top row, else
  // 180. It is set to 180 again before "titl".
  engine::dialogs::setpleasewaitheight(screen::header(production).posy != 0 ? 160 : 180);
  if (const keycode k = showpicture(pictures, "prod")) return k;
  engine::dialogs::setpleasewaitheight(180);
  return showpicture(pictures, "titl");
}

// Gives 1 when a key ended the credits and 0 when they ran through. The names are close: "arow" is
// the finished arrow, whose top row sets the band, and "arrw" is the one that slides in.
int16_t showcredits(pc::farptr pictures) {
  const pc::farptr arrow = engine::resources::locateshape(pictures, "arow");
  engine::dialogs::setpleasewaitheight(150);
  drawcredits();
  if (tk::flashsprite(tk::picturewindow(), 0)) return 1;
  if (slidearrow(engine::resources::locateshape(pictures, "arrw"))) return 1;
  const int16_t band = screen::header(arrow).posy;
  if (animatearrow(pictures, band)) return 1;
  // The finished emblem: the credits as they stand, the arrow and the type.
  engine::menuinput::hidecursor();
  tk::drawtoscreen();
  // Takes the visible screen back into the window. The slide drew on the screen alone, so without
  // this the final reveal would not start from what is shown.
  driverentries().getshapexy(engine::display::windowblock(tk::picturewindow()), 0, 0);
  tk::drawtobuffer();
  // The last animation frame came along with the copy and is cleared before the finished shapes go
  // in.
  driverentries().fillrect(0, band, 320, static_cast<int16_t>(200 - band), 0);
  driverentries().putshapepos(arrow);
  driverentries().putshapepos(engine::resources::locateshape(pictures, "type"));
  if (tk::flashsprite(tk::picturewindow(), 0)) return 1;
  return tk::delayticks(creditticks) ? 1 : 0;
}

keycode titlesequence() {
  engine::menumusic::loadmusic("plovtitl", "plovms", "TITL");
  pc::farptr pictures = engine::loading::loadwithretry(engine::loading::shapefile, "zrtitl");
  pc::farptr window = screen::openpicturewindow();
  keycode result = showtitlepictures(pictures);
  // The window was opened after the pictures were loaded, so it is closed before they are
  // released; the credits below do the same.
  screen::closepicturewindow(window);
  engine::memory::releasememory(pictures);

  // The later parts run only while no key has come.
  if (result == 0) result = static_cast<keycode>(intro::introanimation());

  if (result == 0) {
    pictures = engine::loading::loadwithretry(engine::loading::shapefile, "zrcred");
    window = screen::openpicturewindow();
    // A fade to black before the credits come in.
    tk::drawtobufferclear();
    // A key in this part is reduced to 1, so the caller learns that one was pressed but not which.
    result = tk::flashsprite(window, 0) != 0 ? 1 : static_cast<keycode>(showcredits(pictures));
    screen::closepicturewindow(window);
    engine::memory::releasememory(pictures);
  }
  // The music plays across all parts, so it is freed once, here, whether or not a key cut them
  // short.
  engine::menumusic::freemusic();
  return result;
}

}  // namespace frontend::title
