/*
 * Turns the keyboard, the joystick port and the mouse driver into direction flags, button flags
 * and key codes. A stick read times both axes, lets each adjust its own range, then sorts the
 * counts into low, middle and high. The counts and ranges stay in the module state, so joystickx
 * and joysticky are only as fresh as the last readjoystick. initmouse comes before the other mouse
 * calls, as it sets their horizontal shift.
 */
#include "engine/input.h"

#include <array>

#include "platform/cpu.h"
#include "platform/machine.h"
#include "platform/modulestate.h"

namespace engine::input {

namespace {

constexpr uint16_t gameport = 0x201;
constexpr uint8_t gameportbuttons = 0x30;
constexpr uint16_t presetcount = 80;  // kept when an axis never answers
constexpr uint16_t pollimit = 4000;
constexpr uint16_t holdreads = 20;
constexpr uint16_t startcandidatemaximum = 20000;
constexpr uint8_t mousevector = 0x33;
constexpr uint8_t systemvector = 0x15;
constexpr uint8_t numlockbit = 0x20;

struct directionkey {
  uint8_t scan;
  uint8_t flags;
};
constexpr std::array<directionkey, 10> directionkeys{{
    {0x39, button1},            // Space
    {0x1C, button2},            // Enter
    {0x47, dirup | dirleft},    // Home
    {0x48, dirup},              // Up
    {0x49, dirup | dirright},   // PgUp
    {0x4D, dirright},           // Right
    {0x51, dirdown | dirright}, // PgDn
    {0x50, dirdown},            // Down
    {0x4F, dirdown | dirleft},  // End
    {0x4B, dirleft},            // Left
}};

// Indexed by up 1, down 2, right 4 and left 8. Opposite directions cancel: up, down and right
// together (7) give 3, right.
constexpr std::array<uint8_t, 16> directioncodes{0, 1, 5, 0, 3, 2, 4, 3, 7, 8, 6, 7, 0, 1, 5, 0};

// The keypad key of each direction code: none, Up, PgUp, Right, PgDn, Down,
// End, Left, Home.
using namespace keyboard::keys;
constexpr std::array<keyboard::keycode, 9> keypadkeys{0, up, pageup, right, pagedown, down, end, left, home};
constexpr int steadypolls = 4;

// One joystick axis with its self-calibration: a count outside the range
// moves the range only after holdreads reads in a row out on the same side.
struct axis {
  uint16_t count = presetcount;
  uint16_t minimum = presetcount;
  uint16_t maximum = 0;
  uint16_t hold = holdreads;
  uint16_t candidateminimum = 0;
  uint16_t candidatemaximum = startcandidatemaximum;
  int32_t lowthreshold = 0;
  int32_t highthreshold = 0;
  uint16_t scale = 0;
};

struct inputstate {
  uint8_t joystickenabled = 0;
  uint8_t mousecontrol = 0;
  axis x, y;
  uint8_t mousexshift = 0;
  // The stick as a key: the last value read, how often in a row, and
  // whether it was given.
  keyboard::keycode stickkey = 0;
  int stickpolls = 0;
  bool stickgiven = false;
};
pc::modulestate<inputstate> self;

void resethold(axis& a) {
  a.hold = holdreads;
  a.candidatemaximum = startcandidatemaximum;
  a.candidateminimum = 0;
}

// Splits the range into a low quarter, a middle half and a high quarter: 20 to 120 gives
// thresholds 45 and 95 and scale 163. While the range is inverted or empty the scale keeps its old
// value, which avoids dividing by 0.
void recompute(axis& a) {
  int32_t range = a.maximum - a.minimum;
  if (range > 0) a.scale = static_cast<uint16_t>(16384u / static_cast<uint32_t>(range));
  a.highthreshold = a.minimum + range / 2 + range / 4;
  a.lowthreshold = a.highthreshold - 2 * (range / 4);
}

// The new bound is the least extreme count gathered during the hold, so a single spike cannot
// stretch the range: with maximum 100, reads between 110 and 130 move it to the lowest gathered.
// The read that ends the hold is not weighed itself.
void calibrate(axis& a) {
  uint16_t c = a.count;
  if (c < a.minimum) {
    if (--a.hold > 0) {
      if (c >= a.candidateminimum) a.candidateminimum = c;
      return;
    }
    a.minimum = a.candidateminimum;
  } else if (c > a.maximum) {
    if (--a.hold > 0) {
      if (c <= a.candidatemaximum) a.candidatemaximum = c;
      return;
    }
    a.maximum = a.candidatemaximum;
  } else {
    resethold(a);
    return;
  }
  recompute(a);
  resethold(a);
}

// 0 below the low threshold, 2 at or above the high one, else 1.
int classify(const axis& a) {
  if (a.count < a.lowthreshold) return 0;
  return a.count >= a.highthreshold ? 2 : 1;
}

// Fires the one-shots and counts polls until each axis bit falls.
void timeaxes() {
  self.x.count = presetcount;
  self.y.count = presetcount;
  // Interrupts stay off while polling, since a handler running in between would lower the count.
  pc::interruptguard guard;
  pc::outb(gameport, 0);
  uint8_t pending = 0x03;
  for (uint16_t polls = 0; pending != 0 && polls < pollimit;) {
    uint8_t fell = pending & ~pc::inb(gameport);
    if (fell == 0) {
      ++polls;
      continue;
    }
    if (fell & 0x01) self.x.count = polls;
    if (fell & 0x02) self.y.count = polls;
    pending &= ~fell;
  }
}

// With range 20 to 120 and scale 163, count 20 gives -31, 70 gives 0 and 120 gives 32. Counts
// below the minimum are taken as the minimum.
int16_t scaled(const axis& a) {
  int32_t above = a.count > a.minimum ? a.count - a.minimum : 0;
  return static_cast<int16_t>(((above * a.scale) >> 8) - 31);
}

uint16_t mousecall(uint16_t function, uint16_t cx = 0, uint16_t dx = 0) {
  pc::regs r;
  r.ax = function;
  r.cx = cx;
  r.dx = dx;
  pc::intr(mousevector, r);
  return r.ax;
}

pc::farptr keyboardflags() { return pc::farptr(pc::biosdata, pc::bda::keyboardflags); }

}  // namespace

// While one of the direction keys, Space or Enter is down the stick is not read, so its
// calibration does not move on either.
uint8_t readdirection() {
  const uint8_t flags = readdirectionkeys();
  return flags != 0 ? flags : readjoystick();
}

uint8_t readdirectionkeys() {
  uint8_t flags = 0;
  for (const directionkey& k : directionkeys) {
    if (keyboard::keydown(k.scan)) flags |= k.flags;
  }
  return flags;
}

uint8_t readbuttons() {
  uint8_t flags = 0;
  if (keyboard::keydown(0x39)) flags |= button1;
  if (keyboard::keydown(0x1C)) flags |= button2;
  // Pressed buttons read as 0, hence the inversion; the port's bits go into the flags unshifted.
  if (self.joystickenabled & 1) flags |= ~pc::inb(gameport) & gameportbuttons;
  return flags;
}

uint8_t readjoystick() {
  if ((self.joystickenabled & 1) == 0) return 0;
  uint8_t first = pc::inb(gameport);
  timeaxes();
  calibrate(self.x);
  calibrate(self.y);
  constexpr std::array<uint8_t, 3> xflags{dirleft, 0, dirright};
  constexpr std::array<uint8_t, 3> yflags{dirup, 0, dirdown};
  uint8_t flags = xflags[classify(self.x)] | yflags[classify(self.y)];
  // A button counts when either read saw it pressed (its bit low).
  uint8_t second = pc::inb(gameport);
  return flags | (((second & first) & gameportbuttons) ^ gameportbuttons);
}

void enablejoystick() {
  self.joystickenabled = 1;
  // With the minimum above the maximum any count lies outside, so fresh reads must set the range.
  // Thresholds and scale keep their old values until then.
  for (axis* a : {&self.x, &self.y}) {
    a->minimum = presetcount;
    a->maximum = 0;
    resethold(*a);  // reads out of range before the restart must not count
  }
}

uint8_t joystickenabled() { return self.joystickenabled; }
void setjoystickenabled(uint8_t enabled) { self.joystickenabled = enabled; }
uint8_t mousecontrol() { return self.mousecontrol; }
void setmousecontrol(uint8_t on) { self.mousecontrol = on; }

uint8_t directioncode(uint8_t directionflags) { return directioncodes[directionflags & 0x0F]; }

// A waiting key wins, and the stick is then not read. A stick value must come up in four stick
// reads running before it is returned, and then only once: up held gives 0, 0, 0, up, then 0 until
// the stick changes.
keyboard::keycode keyorjoystick() {
  if (keyboard::keycode key = keyboard::getkey()) return key;
  uint8_t flags = readjoystick();
  keyboard::keycode stick = flags & (button1 | button2) ? enter : keypadkeys[directioncode(flags)];
  if (stick != self.stickkey) {
    self.stickkey = stick;
    self.stickpolls = 0;
    self.stickgiven = false;
  }
  if (self.stickpolls < steadypolls) ++self.stickpolls;
  if (self.stickpolls < steadypolls || self.stickgiven) return 0;
  self.stickgiven = true;
  return stick;
}

int16_t joystickx() { return scaled(self.x); }
int16_t joysticky() { return scaled(self.y); }

uint16_t initmouse(int16_t width, int16_t height) {
  pc::regs reset;
  reset.ax = 0xC201;
  pc::intr(systemvector, reset);
  uint16_t status = mousecall(0x00);
  if (status == 0) return 0;
  // Must be set before setmouserange, which uses it: the mouse driver counts 640 columns on a
  // 320-wide screen, so column 319 is sent as 638.
  self.mousexshift = width == 320 ? 1 : 0;
  setmouserange(0, 0, static_cast<int16_t>(width - 1), static_cast<int16_t>(height - 1));
  mousecall(0x0F, 16, 16);
  return status;
}

void setmouserange(int16_t xmin, int16_t ymin, int16_t xmax, int16_t ymax) {
  mousecall(0x07, static_cast<uint16_t>(xmin << self.mousexshift),
            static_cast<uint16_t>(xmax << self.mousexshift));
  mousecall(0x08, static_cast<uint16_t>(ymin), static_cast<uint16_t>(ymax));
}

void setmouseposition(int16_t x, int16_t y) {
  mousecall(0x04, static_cast<uint16_t>(x << self.mousexshift), static_cast<uint16_t>(y));
}

// Calls the driver directly because mousecall gives back only AX, while the buttons come in BX and
// the position in CX and DX.
void readmouse(uint16_t& buttons, int16_t& x, int16_t& y) {
  pc::regs r;
  r.ax = 0x03;
  pc::intr(mousevector, r);
  buttons = r.bx;
  x = static_cast<int16_t>(static_cast<int16_t>(r.cx) >> self.mousexshift);
  y = static_cast<int16_t>(r.dx);
}

// Changes only the Num Lock bit of the BIOS flags byte; the result is peekkey's, not the flag.
keyboard::keycode numlockon() {
  pc::poke8(keyboardflags(), pc::peek8(keyboardflags()) | numlockbit);
  return keyboard::peekkey();
}

keyboard::keycode numlockoff() {
  pc::poke8(keyboardflags(), pc::peek8(keyboardflags()) & ~numlockbit);
  return keyboard::peekkey();
}

}  // namespace engine::input
