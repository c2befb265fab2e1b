/*
 * Turns the race state and the player's switches into one finished picture per call. Each frame
 * picks its target page, settles the layout, repaints dashboard and panel while a full redraw is
 * pending, draws the 3D view, updates the dashboard and then flips or presents. The layout step
 * must come first, because the clipping, the view drawing and the redraw count rest on what it
 * decides. A race has to begin with startframes, since the remembered layout and page outlive the
 * race before.
 */
#include "race/raceframe.h"

#include "engine/display.h"
#include "engine/fixmath.h"
#include "engine/menuinput.h"
#include "platform/modulestate.h"
#include "platform/video.h"
#include "race/dashboard.h"
#include "race/raceloop.h"
#include "race/racetimer.h"
#include "race/raceview.h"
#include "race/replaypanel.h"
#include "race/simulation.h"
#include "race/viewsettings.h"

using engine::display::driverentries;

namespace race::raceframe {
namespace {

namespace rt = racetimer;
namespace fm = engine::fixmath;
using dirtyrects::screenrect;

constexpr int16_t screenwidth = 320, screenheight = 200, panelrow = 151;
constexpr int16_t horizontalfield = 35;

// What the screen was laid out for last.
struct layoutkey {
  // The inputs of the layout decision, not its outcome: dashboard and panel are the switches as
  // set, while dashboarddrawn and panelshown hold what came of them.
  uint8_t racestate, dashboard, panel, paused, follow;
  friend bool operator==(const layoutkey&, const layoutkey&) = default;
};

struct raceframestate {
  screenrect view{0, screenwidth, 0, screenheight};
  int16_t dashboardbottom = screenheight;
  bool panelshown = false, dashboarddrawn = false, layoutknown = false;
  layoutkey layout{};
  // Only a key for comparing: the second member holds the dashboard bottom, not a right edge. That
  // is 151 or 200 in a real layout, so the 0 here matches none.
  screenrect field{0, 0, -1, -1};  // top, bottom and dashboard bottom of the last field of view
  uint8_t pagetoggle = 0;
};
pc::modulestate<raceframestate> self;

viewsettings::settings& view() { return viewsettings::current(); }
bool demo() { return view().demo != 0; }

// The caller sets dashboardbottom first, because it is part of the comparison: a panel that
// appears moves it from 200 to 151 and forces a redraw even if the view keeps its rows.
void setfield(int16_t top, int16_t bottom) {
  const screenrect field{0, self.dashboardbottom, top, bottom};
  if (field == self.field) return;
  self.field = field;
  view().fullredraw = driverentries().startup.fullredrawpages;
  fm::setfieldofview(horizontalfield, static_cast<int16_t>(bottom / 6), screenwidth, bottom);
  self.view.top = top;
  self.view.bottom = bottom;
  view().dashboardtop = top;
}

// Step 7: the view, dashboard and panel for the race state and switches.
void layoutscreen() {
  const rt::raceflags& f = rt::flags();
  const layoutkey now{f.racestate, raceloop::current().dashboard, raceloop::current().panel, f.replaypaused, view().followopponent};
  if (self.layoutknown && now == self.layout) return;
  self.layout = now;
  self.layoutknown = true;
  // A paused replay shows the panel even when its switch is off; a demo never does.
  self.panelshown = f.racestate == rt::replaying && !demo() && (raceloop::current().panel || f.replaypaused);
  const int16_t bottom = self.panelshown ? panelrow : screenheight;
  self.dashboarddrawn = false;
  if (demo()) {
    self.dashboardbottom = screenheight;
    setfield(0, screenheight);
  } else if (!raceloop::current().dashboard || view().followopponent) {
    self.dashboardbottom = bottom;
    setfield(0, bottom);
  } else {
    self.dashboardbottom = bottom;
    self.dashboarddrawn = true;
    const dashboard::layout& d = dashboard::currentlayout();
    setfield(d.viewtop, d.viewbottom);
  }
}

// Keeps the dashboard's drawing off the view above it and off the replay panel below it.
void clipdashboard() { driverentries().setclip(0, screenwidth, self.view.bottom, self.dashboardbottom); }
void clipscreen() { driverentries().setclip(0, screenwidth, 0, screenheight); }

// The part of the dashboard that reaches into the view.
void drawoverlay() {
  const dashboard::layout& d = dashboard::currentlayout();
  if (d.overlay.isnull()) return;
  if (viewsettings::partialupdate()) {
    // The overlay lies on top of the view, so its rows are added to this frame's changed area.
    screenrect& first = dirtyrects::thisframe()[dirtyrects::overlayslot];
    dirtyrects::unionrect(first, {0, screenwidth, d.overlaytop, self.view.bottom}, first);
  }
  // The mask has to go first: it clears the overlay's shape, and the picture is then ORed into the
  // gap.
  driverentries().andpackedpos(d.overlaymask);
  driverentries().orpackedpos(d.overlay);
}

}  // namespace

void startframes() {
  self.view = {0, screenwidth, 0, screenheight};
  self.field = {0, 0, -1, -1};
  self.pagetoggle = 0;
  view().pageindex = 0;
  forcelayout();
}

// Steps 6 to 14: one frame on the hidden or off-screen page, then shown.
void drawframe() {
  const bool twopages = driverentries().startup.twopages;
  if (twopages) {
    driverentries().drawhidden();
    view().pageindex = self.pagetoggle;
  } else {
    driverentries().setwindow(dirtyrects::offscreenpage());
  }
  layoutscreen();
  const int page = view().pageindex;
  const uint16_t tick = simulation::state().stats.tick;
  if (view().fullredraw) {
    replaypanel::forgetpage(page);
    if (self.dashboarddrawn) {
      clipdashboard();
      dashboard::dashboard(dashboard::fulldraw);
    }
    if (self.panelshown) {
      clipscreen();
      replaypanel::replaypanel(replaypanel::drawing, tick, tick);
    }
  } else if (!self.panelshown) {
    replaypanel::forgetpage(page);
  }
  raceview::drawraceview(page, self.view);
  // Drawn after the view, which would otherwise cover it, and before showview, so both appear
  // together.
  if (self.dashboarddrawn) drawoverlay();
  dirtyrects::showview(self.view);
  if (self.dashboarddrawn) {
    clipdashboard();
    dashboard::dashboard(dashboard::update);
    clipscreen();
  }
  // Counted down once per frame: from 2, for example, two successive frames are drawn in full, one
  // on each page.
  if (view().fullredraw) --view().fullredraw;
  if (twopages) {
    engine::menuinput::hidecursor();
    driverentries().flippage();
    self.pagetoggle ^= 1;
    view().pageindex = self.pagetoggle;
    engine::menuinput::showcursor();
  } else {
    pc::present();
  }
}

void forcelayout() { self.layoutknown = false; }
layout lastlayout() { return {self.view, self.dashboardbottom, self.dashboarddrawn, self.panelshown}; }
bool panelshown() { return self.panelshown; }

// With page 1 displayed, page 0 is the hidden one. It gets the same picture before the flip, so
// the change of page is not seen.
void showpage0() {
  if (!driverentries().startup.twopages || driverentries().displayedpage() != 1) return;
  engine::menuinput::hidecursor();
  driverentries().drawhidden();
  driverentries().copyrect(0, 0, screenwidth, screenheight, 0);
  driverentries().flippage();
  engine::menuinput::showcursor();
}

}  // namespace race::raceframe
