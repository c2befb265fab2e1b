/*
 * Merges keyboard, joystick and mouse into one key code per poll and draws the mouse pointer on
 * the visible screen. checkinput advances a clock, reads the devices, times repeats with marks on
 * that clock and returns the winning code; pollinput adds the idle wait. The pointer is drawn only
 * while it is wanted and the mouse is active: pollmouse, the show and hide calls and the cursor
 * stack change those two conditions, then draw or erase. loadmousecursors has to run before a
 * pointer can appear.
 */
#include "engine/menuinput.h"

#include <algorithm>
#include <array>

#include "drivers/mcga/driver.h"
#include "engine/display.h"
#include "engine/input.h"
#include "engine/toolkit.h"
#include "platform/cpu.h"
#include "platform/modulestate.h"

namespace engine::menuinput {
namespace {

constexpr int16_t clockwrap = 20000;
constexpr int16_t clocklowering = 10000;
constexpr uint16_t leftbutton = 1, rightbutton = 2;

struct cursorstate {
  bool wanted, active;
};

struct menuinputstate {
  int16_t clock = 0;
  // Joystick: the flags of the last change, the flags it set, the repeat mark.
  uint8_t joyflags = 0;
  uint8_t joynew = 0;
  int16_t joymark = 0;
  // Mouse.
  int16_t x = 0, y = 0;
  uint16_t buttons = 0;
  bool active = false;
  int16_t idle = 0;
  int16_t mousemark = 0;
  uint8_t held = 0;
  // Pointer: picture, mask, saved background; the background's full size.
  std::array<pc::farptr, 3> windows{};
  uint16_t backgroundwidth = 0, backgroundheight = 0;
  bool wanted = false;
  bool drawn = false;
  std::array<cursorstate, cursorstates> stack{};
  int depth = 0;
};
pc::modulestate<menuinputstate> self;

const driver::entries& drv() { return *driver::current; }

bool pointerloaded() { return !self.windows[0].isnull(); }

void advanceclock(uint16_t elapsed) {
  self.clock = static_cast<int16_t>(self.clock + elapsed);
  // Clock and marks move down together, so their differences stay: clock 20005 and mark 19990
  // become 10005 and 9990, still 15 ticks apart.
  if (self.clock > clockwrap) {
    self.clock = static_cast<int16_t>(self.clock - clocklowering);
    self.joymark = static_cast<int16_t>(self.joymark - clocklowering);
    self.mousemark = static_cast<int16_t>(self.mousemark - clocklowering);
  }
}

bool repeatdue(int16_t mark) { return static_cast<int16_t>(self.clock - mark) >= repeatticks; }

// The first of the newly set flags as a key code, 0 for none.
keycode joystickcode(uint8_t flags) {
  constexpr struct {
    uint8_t flag;
    keycode code;
  } codes[] = {{input::button2, keyboard::keys::enter}, {input::button1, keyboard::keys::space},
               {input::dirup, keyboard::keys::up},       {input::dirdown, keyboard::keys::down},
               {input::dirleft, keyboard::keys::left},   {input::dirright, keyboard::keys::right}};
  // The table order is the priority: with up and left newly set together, only up is reported.
  for (const auto& c : codes)
    if (flags & c.flag) return c.code;
  return 0;
}

// The pointer is drawn on the displayed screen, whatever the drawing target,
// and kept inside it: the grab is cut at the screen's edges.
void drawpointer() {
  if (!pointerloaded() || self.drawn) return;
  display::drawstate saved;
  display::getdrawstate(&saved);
  drv().drawvisible();
  drv().setclip(0, 320, 0, 200);
  const uint16_t perbyte = drv().startup.pixelsperbyte;
  const int16_t left = static_cast<int16_t>(self.x & drv().startup.xalignmask);
  const pc::farptr background = display::windowblock(self.windows[2]);
  // The size words are written anew for each grab from the stored full size, so a cut at one edge
  // does not shrink later grabs. With 4 pixels per byte and left at 312, the width is at most (320
  // - 312) / 4 = 2.
  pc::poke16(background, std::min<uint16_t>(self.backgroundwidth, static_cast<uint16_t>((320 - left) / perbyte)));
  pc::poke16(background + 2, std::min<uint16_t>(self.backgroundheight, static_cast<uint16_t>(200 - self.y)));
  // The background has to be saved before mask and picture go on, or erasing would put pointer
  // pixels back.
  drv().getshapexy(background, left, self.y);
  drv().andshapeclipxy(display::windowblock(self.windows[1]), self.x, self.y);
  drv().orshapeclipxy(display::windowblock(self.windows[0]), self.x, self.y);
  display::setdrawstate(&saved);
  self.drawn = true;
}

void erasepointer() {
  if (!self.drawn) return;
  display::drawstate saved;
  display::getdrawstate(&saved);
  drv().drawvisible();
  drv().putshapepos(display::windowblock(self.windows[2]));
  display::setdrawstate(&saved);
  self.drawn = false;
}

// Step 4 and 5 of a poll: the mouse, and its button code.
keycode pollmouse(uint16_t elapsed) {
  uint16_t buttons = 0;
  int16_t x = 0, y = 0;
  input::readmouse(buttons, x, y);
  const uint16_t before = self.buttons;
  if (x != self.x || y != self.y || buttons != self.buttons) {
    erasepointer();
    self.x = x;
    self.y = y;
    self.buttons = buttons;
    self.active = true;
    self.idle = 0;
    if (self.wanted) drawpointer();
  } else if (self.active) {
    // The cap keeps a long gap between polls from turning the sum negative. A button held without
    // movement counts as idle too.
    self.idle = static_cast<int16_t>(std::min<int32_t>(self.idle + elapsed, INT16_MAX));
    if (self.idle > mouseidleticks) deactivatemouse();
  }
  // A change of buttons reports at once, a held button again after 20 ticks. Releasing the last
  // button is also a change, but yields code 0 and leaves the mark alone.
  if (!self.active || !(buttons != before || (buttons && repeatdue(self.mousemark)))) return 0;
  const keycode code = (buttons & leftbutton) ? 32 : (buttons & rightbutton) ? 13 : 0;
  if (code) self.mousemark = self.clock;
  return code;
}

}  // namespace

keycode checkinput(uint16_t elapsed) {
  advanceclock(elapsed);
  const keycode key = keyboard::readkey();
  const uint8_t joystick = input::readjoystick();
  const uint8_t keys = input::readdirectionkeys();
  keycode joycode = 0;
  const bool changed = joystick != self.joyflags;
  if (changed) {
    // Taken before joyflags is updated: old flags 01h and new flags 03h give 02h, and that flag
    // alone repeats while the joystick is held.
    self.joynew = joystick & ~self.joyflags;
    self.joyflags = joystick;
  }
  if (changed || (joystick && repeatdue(self.joymark))) {
    joycode = joystickcode(self.joynew);
    if (joycode) self.joymark = self.clock;
  }
  // Polled even when a key or joystick code already wins, so that position and buttons stay
  // current.
  const keycode mousecode = pollmouse(elapsed);
  // A key or a joystick code takes the mouse out of use only now, so that a
  // mouse move in the same poll does not bring it back.
  if (key || joycode) deactivatemouse();
  self.held = static_cast<uint8_t>(keys | ((self.buttons & leftbutton) ? input::button2 : 0) |
                                    ((self.buttons & rightbutton) ? input::button1 : 0));
  return key ? key : joycode ? joycode : mousecode;
}

keycode pollinput(uint16_t elapsed) {
  const keycode code = checkinput(elapsed);
  if (!code) pc::idle();
  return code;
}

uint8_t heldflags() { return self.held; }

int hittest(std::span<const area> areas) {
  if (!self.active) return -1;
  // Where areas overlap, the lowest index wins.
  for (size_t i = 0; i < areas.size(); ++i) {
    const area& a = areas[i];
    if (self.x >= a.x1 && self.x <= a.x2 && self.y >= a.y1 && self.y <= a.y2) return static_cast<int>(i);
  }
  return -1;
}

void waitrelease() {
  for (;;) {
    const keycode key = pollinput(toolkit::elapsedticks());
    const bool buttons = self.active && self.buttons != 0;
    if (!key && !(input::readdirectionkeys() & (input::button1 | input::button2)) && !buttons) return;
  }
}

bool mouseactive() { return self.active; }

// Position and buttons are kept, so that an unmoved mouse does not look changed at the next poll
// and come back into use.
void deactivatemouse() {
  self.active = false;
  erasepointer();
}

int16_t mousex() { return self.x; }
int16_t mousey() { return self.y; }
uint16_t mousebuttons() { return self.buttons; }

void showcursor() {
  self.wanted = true;
  if (self.active) drawpointer();
}

void hidecursor() {
  self.wanted = false;
  erasepointer();
}

bool cursorwanted() { return self.wanted; }

void pushcursorstate() {
  // depth counts on past the end of the stack so that pushes and pops stay paired: a ninth push
  // stores nothing, the first pop then takes depth from 9 to 8 and returns, and the next restores
  // entry 7.
  if (self.depth < cursorstates) self.stack[self.depth] = {self.wanted, self.active};
  ++self.depth;
}

void popcursorstate() {
  if (self.depth == 0) return;
  --self.depth;
  if (self.depth >= cursorstates) return;  // a push beyond the stack kept nothing
  const cursorstate s = self.stack[self.depth];
  self.active = s.active;
  self.wanted = s.wanted;
  if (s.wanted && s.active) drawpointer();
  else erasepointer();
}

void loadmousecursors() {
  // The reset comes first because it clears the window pointers that the driver fills next. The
  // full size is read below before any draw can cut it.
  self = menuinputstate{};
  drv().loadmousecursors(self.windows.data());
  const pc::farptr background = display::windowblock(self.windows[2]);
  self.backgroundwidth = pc::peek16(background);
  self.backgroundheight = pc::peek16(background + 2);
}

}  // namespace engine::menuinput
