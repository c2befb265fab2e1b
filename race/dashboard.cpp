/*
 * Draws the player's dashboard and redraws only what has changed. Loading finds the pictures in
 * two files of the chosen car and makes three off-screen windows, in which the instruments and the
 * gearbox are composed before they are copied to the screen. Each display page has its own record
 * of what it shows, and an update compares the car's state with the record of the current page.
 * The calls must run load, full draw, updates, release, and the car's constants must be loaded
 * first, since they decide between digits and needle.
 */
#include "race/dashboard.h"

#include <algorithm>
#include <cstdlib>
#include <cctype>
#include <string>

#include "engine/display.h"
#include "engine/fixmath.h"
#include "engine/loading.h"
#include "engine/memory.h"
#include "engine/menuinput.h"
#include "engine/polygon.h"
#include "engine/resources.h"
#include "frontend/gamesetup.h"
#include "platform/modulestate.h"
#include "race/cardata.h"
#include "race/horizon.h"
#include "race/simulation.h"
#include "race/viewsettings.h"

using engine::display::driverentries;

namespace race::dashboard {
namespace {

using pc::farptr;

constexpr int left = 0, straight = 1, right = 2;
// Special values of the speedometer's pivot y; with anything else a needle turns about that point.
constexpr uint16_t nospeedometer = 0xFFFF, digital = 0;

// What one display page shows of the dashboard now.
struct pageshows {
  // The starting values can't occur in a race: no frame is -1 and steering stays within -30..30. A
  // fresh record therefore makes the next update draw the wheel, the instruments and the marker.
  int frame = -1;
  int16_t speed = -1, revs = -1;
  int16_t steering = 9999;
  bool gearbox = false;
  int16_t knobx = -1, knoby = -1;
  bool markersaved = false;
  int16_t markerx = 0, markery = 0;
};

struct dashboardstate {
  // The two files own the memory of the pictures below, which are found inside them and are never
  // released singly.
  farptr packed, raw;
  // wheel is indexed by left, straight and right; over and overmask have only left and right, as 0
  // and 1.
  farptr wheel[3], panel, gearbox, over[2], overmask[2], dash, roof;
  // One marker buffer for each display page, since the pages can have the marker in different
  // places.
  farptr knob, knobmask, marker, markermask, markerbuffer[2], digits[10];
  farptr instruments, plaindash, boxwindow;  // windows
  pageshows pages[2];
  layout shown;
};
pc::modulestate<dashboardstate> self;

using engine::fixmath::wrap16;

// The first six words of a shape. The stored width is in bytes, so headerof multiplies it by the
// display's pixels per byte.
struct header {
  int16_t width, height, hotx, hoty, posx, posy;  // width in pixels
};
header headerof(farptr s) {
  return {wrap16(pc::peek16(s) * driverentries().startup.pixelsperbyte), wrap16(pc::peek16(s + 2)), wrap16(pc::peek16(s + 4)),
          wrap16(pc::peek16(s + 6)), wrap16(pc::peek16(s + 8)), wrap16(pc::peek16(s + 10))};
}

// A window's block, which begins as a shape of the window's size.
farptr windowshape(farptr window) { return farptr(pc::peek16(window + 2), pc::peek16(window)); }

farptr windowlike(farptr picture) {
  const header h = headerof(picture);
  return driverentries().windowdef(static_cast<uint16_t>(h.width), static_cast<uint16_t>(h.height), 15);
}

// Takes exactly carid characters of the car's id, in lower case, and doesn't look for an end of
// string.
std::string filename(const char* prefix) {
  std::string name = prefix;
  const char* id = frontend::gamesetup::currentsetup().playercar;
  for (int i = 0; i < frontend::gamesetup::carid; ++i) name += static_cast<char>(std::tolower(id[i]));
  return name;
}

farptr find(farptr file, const char* key) { return engine::resources::locateshape(file, key); }

bool inside(farptr picture, int16_t x, int16_t y, const header& area) {
  const header h = headerof(picture);
  return x >= 0 && y >= 0 && x + h.width <= area.width && y + h.height <= area.height;
}

// Draws into one of the dashboard's windows, then back to the frame.
template <class F>
void intowindow(farptr window, F draw) {
  engine::display::drawstate frame;
  engine::display::getdrawstate(&frame);
  driverentries().setwindow(window);
  draw();
  engine::display::setdrawstate(&frame);
}

// A window onto its screen area, inside the dashboard.
void showwindow(farptr window, int16_t x, int16_t y) {
  // The caller's clip may cut off the window's area, so the clip is opened to the full screen for
  // the copy and then put back.
  const driver::window clip = driverentries().currentwindow();
  driverentries().setclip(0, 320, 0, 200);
  driverentries().putshapeclipxy(windowshape(window), x, y);
  driverentries().setclip(clip.clipleft, clip.clipright, clip.cliptop, clip.clipbottom);
}

// The pointer is hidden only when drawing goes to a single page. updateall shows it again at its
// end, so the drawing steps needn't.
void hidepointer() {
  if (!driverentries().startup.twopages) engine::menuinput::hidecursor();
}

void loadpictures() {
  self.packed = engine::loading::loadwithretry(engine::loading::packedshapefile, filename("qxda").c_str());
  self.raw = engine::loading::loadwithretry(engine::loading::shapefile, filename("qxdb").c_str());
  const char* wheels[3] = {"whl1", "whl2", "whl3"};
  for (int i = 0; i < 3; ++i) self.wheel[i] = find(self.packed, wheels[i]);
  self.panel = find(self.packed, "ins2");
  self.gearbox = find(self.packed, "gbox");
  self.over[0] = find(self.packed, "ins1"), self.over[1] = find(self.packed, "ins3");
  self.overmask[0] = find(self.packed, "inm1"), self.overmask[1] = find(self.packed, "inm3");
  self.dash = find(self.packed, "dash");
  // The roof and the overlay are optional: they are fetched by locateentry and tested for null
  // before use.
  self.roof = engine::resources::locateentry(self.packed, "roof");
  self.shown = {};
  self.shown.overlay = engine::resources::locateentry(self.packed, "dast");
  self.shown.overlaymask = engine::resources::locateentry(self.packed, "dasm");
  // An overlay can't be drawn without its mask, so it is dropped; users of the layout can rely on
  // a mask wherever there is an overlay.
  if (self.shown.overlaymask.isnull()) self.shown.overlay = {};
  self.knob = find(self.raw, "gnob"), self.knobmask = find(self.raw, "gnab");
  self.marker = find(self.raw, "dot "), self.markermask = find(self.raw, "dota");
  self.markerbuffer[0] = find(self.raw, "dot1"), self.markerbuffer[1] = find(self.raw, "dot2");
  // The digits are loaded only for a digital speedometer, the same condition under which
  // drawdigits is called.
  if (race::car(playercar).speedopivoty == digital)
    for (int i = 0; i < 10; ++i) self.digits[i] = find(self.raw, ("dig" + std::to_string(i)).c_str());
}

void loadall() {
  loadpictures();
  // The windows take their sizes from the pictures, so these must be loaded first. plaindash keeps
  // the bare dashboard behind the gearbox, to cover it after a gear change; boxwindow is where the
  // gearbox and knob are composed.
  self.instruments = windowlike(self.panel);
  self.plaindash = windowlike(self.gearbox);
  self.boxwindow = windowlike(self.gearbox);
  const header dash = headerof(self.dash), box = headerof(self.gearbox);
  // The dashboard is shifted so that the gearbox's place falls on the window's corner: with the
  // dashboard at (0, 100) and the box at (200, 150) it is drawn at (-200, -50), and the window
  // keeps just the part it needs.
  intowindow(self.plaindash, [&] { driverentries().putpackedclipxy(self.dash, wrap16(dash.posx - box.posx), wrap16(dash.posy - box.posy)); });
  // The view lies between the roof's lower edge and the dashboard's top; without a roof it starts
  // at row 0.
  self.shown.viewbottom = dash.posy;
  self.shown.viewtop = self.roof.isnull() ? 0 : headerof(self.roof).height;
  self.shown.overlaytop = self.shown.overlay.isnull() ? 0 : headerof(self.shown.overlay).posy;
}

void drawall() {
  // The caller clips to the dashboard below the view; the roof lies above
  // the view, so it gets the rows above the view instead.
  if (!self.roof.isnull()) {
    const driver::window clip = driverentries().currentwindow();
    driverentries().setclip(0, 320, 0, self.shown.viewtop);
    driverentries().putpackedclippos(self.roof);
    driverentries().setclip(clip.clipleft, clip.clipright, clip.cliptop, clip.clipbottom);
  }
  driverentries().putpackedclippos(self.dash);
  driverentries().putpackedclippos(self.wheel[straight]);
  // The records of both pages are forgotten, as the new picture has covered everything. This also
  // drops the saved marker backgrounds, which would otherwise be put back over the fresh
  // dashboard.
  for (pageshows& p : self.pages) p = {};
}

// Releases in the reverse order of loadall and clears each pointer, so a second release does
// nothing. The picture pointers are left as they were and are of no use until the next load.
void freeall() {
  for (farptr* w : {&self.boxwindow, &self.plaindash, &self.instruments}) {
    if (!w->isnull()) engine::display::releasewindow(*w);
    *w = {};
  }
  for (farptr* f : {&self.raw, &self.packed}) {
    if (!f->isnull()) engine::memory::releasememory(*f);
    *f = {};
  }
}

// The background the marker covers, put back where it was saved.
bool restoremarker(pageshows& p, int page) {
  // The result tells the caller that the marker is gone from the page and has to be drawn again.
  if (!p.markersaved) return false;
  hidepointer();
  driverentries().putshapeclipxy(self.markerbuffer[page], p.markerx, p.markery);
  p.markersaved = false;
  return true;
}

void drawgearbox(pageshows& p, const carstate& car) {
  const header box = headerof(self.gearbox);
  const bool changing = car.shifting || car.gearchangetimer;
  if (!changing) {
    // The bare dashboard is copied back once for each page that still shows the gearbox.
    if (p.gearbox) {
      hidepointer();
      showwindow(self.plaindash, box.posx, box.posy);
      p.gearbox = false;
    }
    return;
  }
  // Skips the drawing only while a shift is going on, the page shows the gearbox and the knob
  // hasn't moved. When only the timer is still running, the box is drawn at each update.
  if (p.gearbox == (car.shifting != 0) && p.knobx == car.knobx && p.knoby == car.knoby && (p.gearbox || !car.gearchangetimer))
    return;
  intowindow(self.boxwindow, [&] {
    driverentries().putpackedclipxy(self.gearbox, 0, 0);
    // The mask first cuts a hole for the knob, then the knob is put into it. The knob's place is
    // in screen coordinates, so the box's position is taken off.
    driverentries().andshapecliphot(self.knobmask, wrap16(car.knobx - box.posx), wrap16(car.knoby - box.posy));
    driverentries().orshapecliphot(self.knob, wrap16(car.knobx - box.posx), wrap16(car.knoby - box.posy));
  });
  p.gearbox = true;
  p.knobx = car.knobx, p.knoby = car.knoby;
  hidepointer();
  showwindow(self.boxwindow, box.posx, box.posy);
}

// The table length comes from the car's file: never past the pairs the
// table holds.
int16_t needlevalue(uint16_t speed, uint16_t divisor, uint16_t length, size_t tablebytes) {
  // A length of 0 counts as one pair, so the index is never negative. With 40 pairs, a speed of
  // 30000 at divisor 640 gives 46 and is held at 39.
  const uint32_t pairs = std::clamp<uint32_t>(length, 1, static_cast<uint32_t>(tablebytes / 2));
  return static_cast<int16_t>(std::min<uint32_t>(speed / divisor, pairs - 1));
}

// ends holds x, y pairs of the needle's tip. value must come from needlevalue, as it isn't checked
// here.
void needle(const uint8_t* ends, uint16_t pivotx, uint16_t pivoty, int16_t value) {
  engine::polygon::drawline(wrap16(pivotx), wrap16(pivoty), ends[2 * value], ends[2 * value + 1], horizon::needlecolour());
}

void drawdigits(int16_t speed) {
  const cardata& d = race::car(playercar);
  // A speed of 187 gives 1, 8 and 7. Below 100 the hundreds are left out but the tens are drawn
  // even when zero, so 7 shows as 07.
  const int16_t hundreds = speed / 100, tens = speed / 10 % 10, units = speed % 10;
  // Bytes 302..307 place the three digits.
  const uint8_t* at = d.speedoneedle;
  if (hundreds >= 1) driverentries().orshapeclipxy(self.digits[std::min<int16_t>(hundreds, 2)], at[0], at[1]);
  driverentries().orshapeclipxy(self.digits[tens], at[2], at[3]);
  driverentries().orshapeclipxy(self.digits[units], at[4], at[5]);
}

bool drawinstruments(pageshows& p, int page, const carstate& car, int frame, bool framedrawn, bool full) {
  const cardata& d = race::car(playercar);
  int16_t speed = 0;
  // Digits show whole speed units of 256, while the needle moves one pair for every 640, that is
  // 2.5 units. Without a speedometer speed stays 0 and never causes a redraw.
  if (d.speedopivoty == digital) speed = wrap16(car.drivespeed / 256);
  else if (d.speedopivoty != nospeedometer) speed = needlevalue(car.drivespeed, 640, d.speedolength, sizeof d.speedoneedle);
  const int16_t revs = needlevalue(car.enginespeed, 128, d.revlength, sizeof d.revneedle);
  // A newly drawn wheel picture forces a redraw even at unchanged values, since the instruments
  // have to go on top of it.
  if (!framedrawn && !full && speed == p.speed && revs == p.revs) return false;
  // The marker must come off before the instruments change; later its saved background would bring
  // back old pixels.
  const bool restored = restoremarker(p, page);
  const header panel = headerof(self.panel);
  intowindow(self.instruments, [&] {
    driverentries().putpackedclipxy(self.panel, 0, 0);
    if (d.speedopivoty == digital) drawdigits(speed);
    else if (d.speedopivoty != nospeedometer) needle(d.speedoneedle, d.speedopivotx, d.speedopivoty, speed);
    needle(d.revneedle, d.revpivotx, d.revpivoty, revs);
    // The wheel's parts over the instruments when it is turned; they are
    // drawn unclipped, so only when they lie inside the panel.
    if (frame != straight) {
      const int k = frame == left ? 0 : 1;
      const header over = headerof(self.over[k]), mask = headerof(self.overmask[k]);
      if (inside(self.over[k], over.posx, over.posy, panel) && inside(self.overmask[k], mask.posx, mask.posy, panel)) {
        driverentries().andpackedpos(self.overmask[k]);
        driverentries().orpackedpos(self.over[k]);
      }
    }
  });
  hidepointer();
  showwindow(self.instruments, panel.posx, panel.posy);
  p.speed = speed, p.revs = revs;
  return restored;
}

void drawmarker(pageshows& p, int page, int16_t c, bool full, bool restored) {
  // Even at unchanged steering the marker is drawn again when an earlier step has removed or
  // covered it.
  if (c == p.steering && !full && !restored) return;
  restoremarker(p, page);
  const uint8_t* pairs = race::car(playercar).steeringmarkers;
  const int i = std::abs(c);
  // The table covers one side only, with pair 0 as the centre, and the other side is mirrored
  // about the centre's x: with the centre at 160, a marker at 190 for c = 5 stands at 130 for c =
  // -5.
  int16_t x = pairs[2 * i], y = pairs[2 * i + 1];
  if (c < 0) x = wrap16(2 * pairs[0] - x);
  const header m = headerof(self.marker);
  const int16_t bx = wrap16((x - m.hotx) & driverentries().startup.xalignmask), by = wrap16(y - m.hoty);
  // The saved box is grabbed unclipped: only a box inside the screen.
  if (bx >= 0 && by >= 0 && bx + m.width <= 320 && by + m.height <= 200) {
    hidepointer();
    // The background must be saved before the marker is drawn over it. When the box doesn't fit on
    // the screen, markersaved stays false and restoremarker leaves the page alone.
    driverentries().getshapexy(self.markerbuffer[page], bx, by);
    p.markersaved = true, p.markerx = bx, p.markery = by;
  }
  driverentries().andshapecliphot(self.markermask, x, y);
  driverentries().orshapecliphot(self.marker, x, y);
  p.steering = c;
}

void updateall() {
  const int page = viewsettings::current().pageindex & 1;
  pageshows& p = self.pages[page];
  const carstate& car = simulation::state().player;
  const bool full = viewsettings::current().fullredraw != 0;
  drawgearbox(p, car);
  // The simulation keeps steering within -240..240; the marker table has 31
  // pairs, so whatever comes stays within them.
  const int16_t c = wrap16(std::clamp(car.steering < 0 ? -(-car.steering / 8) : car.steering / 8, -30, 30));
  // The turned pictures start at a steering of 88: 87 / 8 is 10 and still straight, 88 / 8 is 11
  // and turned.
  const int frame = c < -10 ? left : c > 10 ? right : straight;
  const bool framedrawn = frame != p.frame || full;
  if (framedrawn) {
    // The marker is taken off first so that its old background can't later be laid over the new
    // wheel picture.
    restoremarker(p, page);
    hidepointer();
    driverentries().putpackedclippos(self.wheel[frame]);
    p.frame = frame;
  }
  const bool restored = drawinstruments(p, page, car, frame, framedrawn, full);
  // The marker comes last because it lies on top of the wheel and the instruments, and its
  // background must hold their newest state.
  drawmarker(p, page, c, full, restored || framedrawn);
  if (!driverentries().startup.twopages) engine::menuinput::showcursor();
}

}  // namespace

void dashboard(int mode) {
  switch (mode) {
    case load: loadall(); break;
    case fulldraw: drawall(); break;
    case update: updateall(); break;
    case release: freeall(); break;
    default: break;
  }
}

// The layout is filled in by load. Its overlay pointers lead into the packed file, so they hold
// only until release.
const layout& currentlayout() { return self.shown; }

}  // namespace race::dashboard
