#include "race/dashboard.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#include "drivers/mcga/driver.h"
#include "engine/display.h"
#include "engine/loading.h"
#include "engine/memory.h"
#include "engine/menuinput.h"
#include "engine/polygon.h"
#include "engine/resources.h"
#include "frontend/gamesetup.h"
#include "platform/modulestate.h"
#include "race/cardata.h"
#include "race/dirtyrects.h"
#include "race/horizon.h"
#include "race/replaypanel.h"
#include "race/simulation.h"
#include "race/viewsettings.h"

namespace race::dashboard {
namespace {

using pc::farptr;
namespace ld = engine::loading;
namespace res = engine::resources;

constexpr uint16_t wholeplanes = 15;
constexpr int16_t turned = 10;  // the wheel frame changes beyond this marker step
constexpr uint16_t digitalspeedo = 0, nospeedo = 0xFFFF;

// A picture's header fields.
int16_t word(farptr shape, int offset) { return static_cast<int16_t>(pc::peek16(shape + offset)); }
int16_t posx(farptr s) { return word(s, 8); }
int16_t posy(farptr s) { return word(s, 10); }
int16_t pixelwidth(farptr s) {
  return static_cast<int16_t>(word(s, 0) * driver::current->startup.pixelsperbyte);
}
int16_t height(farptr s) { return word(s, 2); }

// What one display page shows of the dashboard; -1 is not drawn yet.
struct pagestate {
  int frame = -1;  // steering wheel picture
  int32_t speed = -1, revs = -1;
  int32_t marker = -1;
  bool boxshown = false;
  int16_t knobx = -1, knoby = -1;
  bool saved = false;
  int16_t savedx = 0, savedy = 0;
};

struct dashboardstate {
  farptr packed, raw;
  farptr wheel[3], panel, box, cover[2], covermask[2], dash, roof;
  farptr knob, knobmask, marker, markermask, buffer[2], digits[10];
  farptr instruments, plaindash, gearbox;  // windows
  layout published;
  pagestate pages[2];
};
pc::modulestate<dashboardstate> self;

const driver::entries& drv() { return *driver::current; }
const carstate& player() { return simulation::state().player; }
const cardata& data() { return car(playercar); }
int page() { return viewsettings::current().pageindex & 1; }

std::string filename(const char* prefix) {
  std::string name = prefix;
  const char* id = frontend::gamesetup::currentsetup().playercar;
  for (int i = 0; i < frontend::gamesetup::carid; ++i)
    name += static_cast<char>(std::tolower(static_cast<unsigned char>(id[i])));
  return name;
}

// Mode 2 draws on the screen (one page) or the hidden page once it has
// drawn into one of its windows.
void backtoframe() {
  if (drv().startup.twopages) drv().drawhidden();
  else drv().drawvisible();
}

void intowindow(farptr window, farptr picture) {
  drv().setwindow(window);
  drv().putpackedxy(picture, 0, 0);
}

// A window back onto the dashboard's area of the frame.
void putwindow(farptr window, int16_t x, int16_t y, int16_t bottom) {
  backtoframe();
  drv().setclip(0, 320, 0, bottom);
  drv().putshapeclipxy(engine::display::windowblock(window), x, y);
}

void findpictures() {
  const char* wheels[3] = {"whl1", "whl2", "whl3"};
  for (int i = 0; i < 3; ++i) self.wheel[i] = res::locateshape(self.packed, wheels[i]);
  self.panel = res::locateshape(self.packed, "ins2");
  self.box = res::locateshape(self.packed, "gbox");
  self.cover[0] = res::locateshape(self.packed, "ins1");
  self.cover[1] = res::locateshape(self.packed, "ins3");
  self.covermask[0] = res::locateshape(self.packed, "inm1");
  self.covermask[1] = res::locateshape(self.packed, "inm3");
  self.dash = res::locateshape(self.packed, "dash");
  self.roof = res::locateentry(self.packed, "roof");
  self.knob = res::locateshape(self.raw, "gnob");
  self.knobmask = res::locateshape(self.raw, "gnab");
  self.marker = res::locateshape(self.raw, "dot ");
  self.markermask = res::locateshape(self.raw, "dota");
  self.buffer[0] = res::locateshape(self.raw, "dot1");
  self.buffer[1] = res::locateshape(self.raw, "dot2");
  if (data().speedopivoty == digitalspeedo) {
    char name[5] = "dig0";
    for (int d = 0; d < 10; ++d) name[3] = static_cast<char>('0' + d), self.digits[d] = res::locateshape(self.raw, name);
  }
}

void publish() {
  layout& l = self.published;
  l.viewbottom = posy(self.dash);
  l.viewtop = self.roof.isnull() ? 0 : height(self.roof);
  l.overlay = res::locateentry(self.packed, "dast");
  l.overlaymask = l.overlay.isnull() ? farptr{} : res::locateshape(self.packed, "dasm");
  l.overlaytop = l.overlay.isnull() ? 0 : posy(l.overlay);
}

void loaddashboard() {
  self.packed = ld::loadwithretry(ld::packedshapefile, filename("qxda").c_str());
  self.raw = ld::loadwithretry(ld::shapefile, filename("qxdb").c_str());
  findpictures();
  self.instruments = drv().windowdef(static_cast<uint16_t>(pixelwidth(self.panel)), static_cast<uint16_t>(height(self.panel)), wholeplanes);
  const auto w = static_cast<uint16_t>(pixelwidth(self.box)), h = static_cast<uint16_t>(height(self.box));
  self.plaindash = drv().windowdef(w, h, wholeplanes);
  self.gearbox = drv().windowdef(w, h, wholeplanes);
  drv().setwindow(self.plaindash);
  drv().putpackedclipxy(self.dash, static_cast<int16_t>(posx(self.dash) - posx(self.box)),
                        static_cast<int16_t>(posy(self.dash) - posy(self.box)));
  publish();
  for (pagestate& p : self.pages) p = {};
}

void freedashboard() {
  for (farptr* w : {&self.gearbox, &self.plaindash, &self.instruments}) {
    if (!w->isnull()) engine::display::releasewindow(*w);
    *w = {};
  }
  for (farptr* f : {&self.raw, &self.packed}) {
    if (!f->isnull()) engine::memory::releasememory(*f);
    *f = {};
  }
  self.published = {};
}

void drawfull() {
  if (!self.roof.isnull()) drv().putpackedpos(self.roof);
  drv().putpackedclippos(self.dash);
  drv().putpackedclippos(self.wheel[1]);
  self.pages[page()] = {};
  replaypanel::forgetpage(page());
}

void putmarkerback(pagestate& p) {
  if (!p.saved) return;
  drv().putshapeclipxy(self.buffer[page()], p.savedx, p.savedy);
  p.saved = false;
}

void updategearbox(pagestate& p, int16_t bottom) {
  const carstate& c = player();
  const bool shown = c.shifting || c.gearchangetimer;
  if (!shown) {
    if (p.boxshown) putwindow(self.plaindash, posx(self.box), posy(self.box), bottom);
    p.boxshown = false;
    return;
  }
  if (p.boxshown == (c.shifting != 0) && p.knobx == c.knobx && p.knoby == c.knoby && p.boxshown) return;
  intowindow(self.gearbox, self.box);
  const auto x = static_cast<int16_t>(c.knobx - posx(self.box)), y = static_cast<int16_t>(c.knoby - posy(self.box));
  drv().andshapecliphot(self.knobmask, x, y);
  drv().orshapecliphot(self.knob, x, y);
  p.boxshown = true;
  p.knobx = c.knobx, p.knoby = c.knoby;
  putwindow(self.gearbox, posx(self.box), posy(self.box), bottom);
}

// The steering angle in marker steps, -30..30.
int16_t markerstep() {
  const int16_t s = player().steering;
  const auto m = static_cast<int16_t>(std::min(std::abs(int{s}) / 8, 30));
  return s < 0 ? static_cast<int16_t>(-m) : m;
}
int frameof(int16_t c) { return c < -turned ? 0 : c > turned ? 2 : 1; }

void speedvalues(int32_t& speed, int32_t& revs) {
  const cardata& d = data();
  const carstate& c = player();
  if (d.speedopivoty == nospeedo) speed = 0;
  else if (d.speedopivoty == digitalspeedo) speed = c.drivespeed / 256;
  else speed = std::min<int32_t>(c.drivespeed / 640, std::max<int32_t>(d.speedolength, 1) - 1);
  revs = std::min<int32_t>(c.enginespeed / 128, std::max<int32_t>(d.revlength, 1) - 1);
}

// A needle's end point, the table cut to what the car data holds.
void needle(const uint8_t* table, int pairs, uint16_t pivotx, uint16_t pivoty, int32_t value, uint16_t colour) {
  const int i = static_cast<int>(std::clamp<int32_t>(value, 0, pairs - 1));
  engine::polygon::drawline(static_cast<int16_t>(pivotx), static_cast<int16_t>(pivoty), table[2 * i], table[2 * i + 1],
                            colour);
}

void drawdigits(int32_t speed) {
  const uint8_t* at = data().speedoneedle;
  const int hundreds = speed >= 200 ? 2 : speed >= 100 ? 1 : 0;
  if (hundreds) drv().orshapeclipxy(self.digits[hundreds], at[0], at[1]);
  drv().orshapeclipxy(self.digits[speed / 10 % 10], at[2], at[3]);
  drv().orshapeclipxy(self.digits[speed % 10], at[4], at[5]);
}

void drawinstruments(int32_t speed, int32_t revs, int frame) {
  const cardata& d = data();
  const uint16_t colour = horizon::needlecolour();
  intowindow(self.instruments, self.panel);
  if (d.speedopivoty == digitalspeedo) drawdigits(speed);
  else if (d.speedopivoty != nospeedo) needle(d.speedoneedle, sizeof d.speedoneedle / 2, d.speedopivotx, d.speedopivoty, speed, colour);
  needle(d.revneedle, sizeof d.revneedle / 2, d.revpivotx, d.revpivoty, revs, colour);
  if (frame != 1) {
    const int side = frame == 0 ? 0 : 1;
    const auto x = static_cast<int16_t>(posx(self.cover[side]) - posx(self.panel));
    const auto y = static_cast<int16_t>(posy(self.cover[side]) - posy(self.panel));
    drv().andpackedxy(self.covermask[side], x, y);
    drv().orpackedxy(self.cover[side], x, y);
  }
}

void drawmarker(pagestate& p, int16_t c) {
  putmarkerback(p);
  const uint8_t* pairs = data().steeringmarkers;
  const int i = std::abs(int{c});
  int16_t x = pairs[2 * i];
  const int16_t y = pairs[2 * i + 1];
  if (c < 0) x = static_cast<int16_t>(2 * pairs[0] - x);
  p.savedx = static_cast<int16_t>((x - word(self.marker, 4)) & static_cast<int16_t>(drv().startup.xalignmask));
  p.savedy = static_cast<int16_t>(y - word(self.marker, 6));
  drv().getshapexy(self.buffer[page()], p.savedx, p.savedy);
  p.saved = true;
  drv().andshapecliphot(self.markermask, x, y);
  drv().orshapecliphot(self.marker, x, y);
  p.marker = c;
}

// The caller's clip, put back after each window the update draws into.
struct area {
  int16_t left, right, top, bottom;
};
void clipto(const area& a) {
  backtoframe();
  drv().setclip(a.left, a.right, a.top, a.bottom);
}

void drawchanges() {
  pagestate& p = self.pages[page()];
  const bool full = p.frame < 0;
  const driver::window& w = drv().currentwindow();
  const area clip{w.clipleft, w.clipright, w.cliptop, w.clipbottom};
  const bool onepage = !drv().startup.twopages;
  if (onepage) engine::menuinput::hidecursor();
  updategearbox(p, clip.bottom);
  clipto(clip);
  const int16_t c = markerstep();
  const int frame = frameof(c);
  bool wheeldrawn = false, markerback = false;
  if (frame != p.frame || full) {
    markerback = p.saved;
    putmarkerback(p);
    drv().putpackedclippos(self.wheel[frame]);
    p.frame = frame;
    wheeldrawn = true;
  }
  int32_t speed = 0, revs = 0;
  speedvalues(speed, revs);
  if (wheeldrawn || full || speed != p.speed || revs != p.revs) {
    markerback = markerback || p.saved;
    putmarkerback(p);
    drawinstruments(speed, revs, frame);
    putwindow(self.instruments, posx(self.panel), posy(self.panel), clip.bottom);
    clipto(clip);
    p.speed = speed, p.revs = revs;
  }
  if (c != p.marker || full || markerback) drawmarker(p, c);
  if (onepage) engine::menuinput::showcursor();
}

}  // namespace

void dashboard(int mode) {
  switch (mode) {
    case load: loaddashboard(); break;
    case fulldraw: drawfull(); break;
    case update: drawchanges(); break;
    case release: freedashboard(); break;
    default: break;
  }
}

const layout& currentlayout() { return self.published; }

}  // namespace race::dashboard
