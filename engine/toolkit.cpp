/*
 * Draws the shared screen elements through the current graphics driver and runs the small input
 * loops that belong to them. Drawing lands on the target chosen last, so callers pick the screen
 * or the picture window before drawing text, frames or buttons. One state record keeps the window,
 * the dialog font, the last text rectangle and the blink. Its tick reading is shared too:
 * elapsedticks hands out the time since its previous call, whoever made it, to the reveal, the
 * scroll bar, the blink and the delay alike.
 */
#include "engine/toolkit.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "drivers/mcga/driver.h"
#include "engine/display.h"
#include "engine/divide.h"
#include "engine/loading.h"
#include "engine/textentry.h"
#include "engine/timer.h"
#include "platform/cpu.h"
#include "platform/modulestate.h"

namespace engine::toolkit {
namespace {

constexpr uint16_t blinkperiod = 60;
constexpr uint16_t nocolour = 0xFFFF;  // no outline drawn since the reset
constexpr int16_t buttonlinerows = 8;
constexpr uint16_t fieldpixelsperchar = 9;

struct toolkitstate {
  pc::farptr picturewindow;
  pc::farptr defaultfont;
  uint16_t glyphheight = 0;
  textrect lasttext{};
  uint16_t blinkcount = 0;
  uint16_t blinkcolour = nocolour;
  uint32_t idle = 0;
  uint32_t lasttick = 0;
};
pc::modulestate<toolkitstate> self;

const driver::entries& drv() { return *driver::current; }

uint16_t logical15() { return drv().colours.logicalcolours[14]; }

uint16_t fontword(uint16_t offset) { return pc::peek16(pc::farptr(drv().fontsegment(), offset)); }

void foreground(uint16_t colour) { drv().setfontcolours(colour, fontword(2)); }

// One-pixel outline of a rectangle: top and left edges in one colour, bottom
// and right in the other.
void outline(int16_t x, int16_t y, int16_t width, int16_t height, uint16_t topleft, uint16_t bottomright) {
  // Nested frames shrink by two pixels a step, so a small one reaches zero or less here and is
  // left out: bevelframe with a width of 4 calls its third outline with width 0.
  if (width <= 0 || height <= 0) return;
  drv().fillrect(x, y, width, 1, topleft);
  drv().fillrect(x, y, 1, height, topleft);
  // Drawn after the top and left edges, so the top right and bottom left corner pixels end up in
  // the second colour.
  drv().fillrect(x, static_cast<int16_t>(y + height - 1), width, 1, bottomright);
  drv().fillrect(static_cast<int16_t>(x + width - 1), y, 1, height, bottomright);
}

// The pointer is kept off the screen while fn draws there.
template <typename F>
void withoutpointer(F fn) {
  const bool wanted = menuinput::cursorwanted();
  menuinput::hidecursor();
  fn();
  if (wanted) menuinput::showcursor();
}

}  // namespace

void drawtoscreen() { drv().drawvisible(); }

void drawtoscreenclear() {
  drawtoscreen();
  drv().clearwindow(0);
}

void drawtobuffer() { drv().setwindow(self.picturewindow); }

void drawtobufferclear() {
  drawtobuffer();
  drv().clearwindow(0);
}

void setpicturewindow(pc::farptr window) { self.picturewindow = window; }
pc::farptr picturewindow() { return self.picturewindow; }

keycode flashsprite(pc::farptr window, int16_t mode) {
  keycode key = 0;
  withoutpointer([&] {
    drawtoscreen();
    const pc::farptr picture = display::windowblock(window);
    if (mode == revealatonce) {
      drv().putshapepos(picture);
      return;
    }
    for (uint16_t step = 0; step < 4; ++step) {
      // Input is polled before each pass, so a key found ahead of pass 0 skips the dissolve
      // altogether, and one pressed during the last pass is left for the caller's next poll.
      key = menuinput::pollinput(elapsedticks());
      drawtoscreen();  // a hot key's box may have left another target
      if (key) {
        drv().putshapepos(picture);
        return;
      }
      drv().dissolvepos(picture, step);
    }
  });
  return key;
}

int16_t centrex(const char* text) { return static_cast<int16_t>((320 - display::textwidth(text)) / 2); }

textrect shadowtext(const char* text, int16_t x, int16_t y, uint16_t colour, uint16_t shadow) {
  foreground(shadow);
  drv().drawtext(text, static_cast<int16_t>(x + 1), static_cast<int16_t>(y + 1));
  foreground(colour);
  drv().drawtext(text, x, y);
  const auto width = static_cast<int16_t>(display::textwidth(text));
  // The added 1 on the right and at the bottom covers the shadow's shift: text 50 pixels wide at x
  // 10 gets the right edge 61. Offset 14 of the font holds the glyph height.
  self.lasttext = {x, static_cast<int16_t>(x + width + 1), y, static_cast<int16_t>(y + fontword(14) + 1)};
  return self.lasttext;
}

void outlinetext(const char* text, int16_t x, int16_t y, uint16_t colour, uint16_t outlinecolour) {
  foreground(outlinecolour);
  for (int dy : {-1, 1})
    for (int dx : {-1, 1}) drv().drawtext(text, static_cast<int16_t>(x + dx), static_cast<int16_t>(y + dy));
  foreground(colour);
  drv().drawtext(text, x, y);
  const auto width = static_cast<int16_t>(display::textwidth(text));
  self.lasttext = {static_cast<int16_t>(x - 1), static_cast<int16_t>(x + width + 1), static_cast<int16_t>(y - 1),
                    static_cast<int16_t>(y + fontword(14) + 1)};
}

textrect lasttextrect() { return self.lasttext; }

void usefont(pc::farptr font) {
  drv().setfont(font);
  self.glyphheight = pc::peek16(font + 14);
}

void usedefaultfont() {
  if (self.defaultfont.isnull()) self.defaultfont = loading::loadwithretry(loading::plainfile, "fontdef.fnt");
  usefont(self.defaultfont);
}

uint16_t dialogglyphheight() { return self.glyphheight; }

keycode inputtext(char* buffer, uint16_t maximum, int16_t x, int16_t y, uint32_t timeout) {
  menuinput::hidecursor();
  const auto width = static_cast<uint16_t>(fieldpixelsperchar * maximum + fieldpixelsperchar);
  const keycode key = textentry::editfield(textentry::cursorathome, buffer, 0, maximum, width, x, y, pc::idle, timeout);
  menuinput::showcursor();
  for (size_t n = std::strlen(buffer); n > 0 && buffer[n - 1] == ' '; --n) buffer[n - 1] = '\0';
  return key;
}

void bevelframe(int16_t x, int16_t y, int16_t width, int16_t height, uint16_t light, uint16_t middle,
                uint16_t dark) {
  outline(x, y, width, height, light, dark);
  outline(static_cast<int16_t>(x + 1), static_cast<int16_t>(y + 1), static_cast<int16_t>(width - 2),
          static_cast<int16_t>(height - 2), light, dark);
  outline(static_cast<int16_t>(x + 2), static_cast<int16_t>(y + 2), static_cast<int16_t>(width - 4),
          static_cast<int16_t>(height - 4), middle, middle);
}

uint16_t drawbutton(const char* text, int16_t x, int16_t y, int16_t width, int16_t height, uint16_t light,
                    uint16_t dark, uint16_t fill, uint16_t textcolour) {
  drv().fillrect(x, y, width, height, fill);
  for (int16_t k = 0; k < 3; ++k)
    outline(static_cast<int16_t>(x + k), static_cast<int16_t>(y + k), static_cast<int16_t>(width - 2 * k),
            static_cast<int16_t>(height - 2 * k), light, dark);
  if (text == nullptr) return 0;
  const std::string all(text);
  const auto lines = static_cast<int16_t>(std::count(all.begin(), all.end(), ']') + 1);
  // Centres the block of lines: a height of 30 at y 100 with two lines gives 100 + (30 - 16) / 2 +
  // 1 = 108, and the second line goes to 116.
  auto row = static_cast<int16_t>(y + (height - lines * buttonlinerows) / 2 + 1);
  foreground(textcolour);
  // The test includes the text's size, so an empty line after a final "]" still takes its turn. On
  // the last line end is the size and start moves past it, which ends the loop.
  for (size_t start = 0; start <= all.size(); row = static_cast<int16_t>(row + buttonlinerows)) {
    const size_t end = std::min(all.find(']', start), all.size());
    const std::string line = all.substr(start, end - start);
    drv().drawtext(line.c_str(), static_cast<int16_t>(x + (width - display::textwidth(line.c_str())) / 2), row);
    start = end + 1;
  }
  return static_cast<uint16_t>(all.size() + 1);
}

namespace {

// The thumb's ends along the bar's long side of `length` pixels.
struct thumb {
  int32_t start, end;
};
thumb thumbof(int32_t length, int16_t position, int16_t visible, int16_t total) {
  // The divisor is 16 bits wide, so total must stay at 16383 or less. With length 101, position 5,
  // visible 10 and total 50 the thumb runs from 100 * 20 / 200 = 10 to 100 * 60 / 200 = 30.
  const auto quarters = static_cast<uint16_t>(total * 4);
  const int32_t start = divide::udiv(static_cast<uint32_t>((length - 1) * position * 4), quarters);
  const int32_t end = divide::udiv(static_cast<uint32_t>((length - 1) * (position + visible) * 4), quarters);
  return {std::clamp<int32_t>(start, 0, length), std::clamp<int32_t>(end, 0, length)};
}

void drawbar(int16_t x, int16_t width, int16_t y, int16_t height, thumb t) {
  drv().fillrect(x, y, width, height, 0);
  const auto from = static_cast<int16_t>(t.start), size = static_cast<int16_t>(t.end - t.start);
  if (height >= width) drv().fillrect(x, static_cast<int16_t>(y + from), width, size, logical15());
  else drv().fillrect(static_cast<int16_t>(x + from), y, size, height, logical15());
}

// Makes one press count as one step. Keys that pollinput returns during the wait are dropped.
void waitbuttonsup() {
  while (menuinput::mousebuttons() != 0) menuinput::pollinput(elapsedticks());
}

}  // namespace

int16_t drawscrollbar(int mode, int16_t x, int16_t width, int16_t y, int16_t height, int16_t position,
                      int16_t visible, int16_t total) {
  const bool vertical = height >= width;
  const int32_t length = vertical ? height : width;
  auto along = [&] { return vertical ? menuinput::mousey() - y : menuinput::mousex() - x; };
  thumb t = thumbof(length, position, visible, total);
  if (mode == 1) {
    withoutpointer([&] {
      const int32_t pressed = along();
      if (pressed < t.start) {
        waitbuttonsup();
        position = static_cast<int16_t>(std::max(0, position - 1));
      } else if (pressed >= t.end) {
        waitbuttonsup();
        position = static_cast<int16_t>(std::max<int32_t>(0, std::min<int32_t>(total - 1, position + 1)));
      } else {
        // Dragged: the thumb follows the pointer along the bar until release.
        const int32_t grip = pressed - t.start, size = t.end - t.start;
        while (menuinput::mousebuttons() != 0) {
          menuinput::pollinput(elapsedticks());
          // The grip holds the thumb at the spot where it was pressed, and the clamp keeps its
          // full size inside the bar.
          t.start = std::clamp<int32_t>(along() - grip, 0, length - size);
          t.end = t.start + size;
          drawbar(x, width, y, height, t);
        }
        // Half an item's length, added to round to the nearest item. With length 100 and total 20,
        // position 10 puts the thumb at 99 * 40 / 80 = 49; 20 * 49 / 100 would give 9 for a thumb
        // that was never moved, while 20 * (49 + 2) / 100 gives 10.
        const int32_t half = divide::udiv(static_cast<uint32_t>(length), static_cast<uint16_t>(total)) / 2;
        position = static_cast<int16_t>(
            divide::udiv(static_cast<uint32_t>(total * (t.start + half)), static_cast<uint16_t>(length)));
      }
      t = thumbof(length, position, visible, total);
    });
  }
  withoutpointer([&] { drawbar(x, width, y, height, t); });
  return position;
}

// Needed whenever the selection moves: blinkrect skips drawing while the colour stays the same, so
// without the reset a new area would get no outline until the next colour change.
void resetblink() {
  self.blinkcount = 0;
  self.blinkcolour = nocolour;
  self.idle = 0;
}

uint16_t blinkrect(int index, std::span<const menuinput::area> areas, const uint16_t colours[2]) {
  const uint16_t elapsed = elapsedticks();
  self.idle += elapsed;
  uint32_t count = uint32_t{self.blinkcount} + elapsed;
  // A count above 60 comes back into 1 to 60: 125 becomes 5 and 120 becomes 60. Counts up to 30
  // show the second colour, 31 to 60 the first.
  if (count > blinkperiod) count = (count - 1) % blinkperiod + 1;  // lowered by 60 while above 60
  self.blinkcount = static_cast<uint16_t>(count);
  const uint16_t colour = self.blinkcount <= blinkperiod / 2 ? colours[1] : colours[0];
  if (colour == self.blinkcolour || index < 0 || static_cast<size_t>(index) >= areas.size()) return elapsed;
  // Stored only when an outline is drawn, so a call with an index out of range doesn't use up the
  // colour change.
  self.blinkcolour = colour;
  const menuinput::area& a = areas[static_cast<size_t>(index)];
  withoutpointer([&] {
    outline(a.x1, a.y1, static_cast<int16_t>(a.x2 - a.x1 + 1), static_cast<int16_t>(a.y2 - a.y1 + 1), colour, colour);
  });
  return elapsed;
}

uint32_t idleticks() { return self.idle; }

uint16_t elapsedticks() {
  const uint32_t now = timer::readticks();
  // Unsigned subtraction stays right when the tick count wraps past 32 bits.
  const uint32_t elapsed = now - self.lasttick;
  self.lasttick = now;
  return static_cast<uint16_t>(std::min<uint32_t>(elapsed, UINT16_MAX));
}

keycode delayticks(uint16_t ticks) {
  // Ticks since the last elapsedticks call count towards the wait; call it once just before to get
  // the full time. A wait of 0 returns without polling.
  for (uint32_t passed = 0; passed < ticks;) {
    const uint16_t elapsed = elapsedticks();
    passed += elapsed;
    if (const keycode key = menuinput::pollinput(elapsed)) return key;
  }
  return 0;
}

}  // namespace engine::toolkit
