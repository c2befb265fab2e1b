// A race ready to be drawn on the MCGA screen, for the race view's tests,
// its benchmark and the render command: a sample track with the player's
// car (and an opponent) standing at the start, or a replay; the screen with
// the game's palette, the 3D pipeline with the build's materials, the race's
// shapes, scenery and sprites, and the layout of the full-screen view.
#pragma once

#include <cstring>
#include <string>

#include "drivers/mcga/mcga.h"
#include "engine/files.h"
#include "engine/fixmath.h"
#include "engine/resources.h"
#include "engine/shapefiles.h"
#include "engine/texts.h"
#include "race/horizon.h"
#include "race/messages.h"
#include "race/pipeline.h"
#include "race/raceshapes.h"
#include "race/raceview.h"
#include "race/viewsettings.h"
#include "frontend/gamesetup.h"
#include "frontend/trakdata.h"
#include "race/cardata.h"
#include "race/dashboard.h"
#include "race/dirtyrects.h"
#include "race/ground.h"
#include "race/racetimer.h"
#include "race/replayrace.h"
#include "race/simulation.h"
#include "race/tables.h"
#include "race/trackpath.h"

namespace racedrawing {

// The track of the game folder with the player's car, and with `opponent`
// (1..6) the opponent's, standing at the start: "" or what went wrong.
inline std::string preparetrack(const char* track, uint8_t opponent = 0) {
  frontend::gamesetup::gamesetup& setup = frontend::gamesetup::currentsetup();
  setup = {};
  std::memcpy(setup.playercar, "COUN", 4);
  std::memcpy(setup.opponentcar, "BULL", 4);
  if (!opponent) setup.opponentcar[0] = static_cast<char>(frontend::gamesetup::nocar);
  setup.opponent = opponent;
  setup.opponentpaint = 1;
  setup.tickrate = 20;
  setup.playergearbox = setup.opponentgearbox = frontend::gamesetup::automatic;
  race::replayrace::reserveblocks();
  const pc::farptr tiles = race::tables::table(offsetof(frontend::trakdata::layout, tiles));
  if (!frontend::gamesetup::readtrack((std::string(track) + ".trk").c_str(), tiles, false))
    return std::string("no track ") + track;
  if (uint16_t error = race::trackpath::buildtrackpath()) return "TRACK PATH ERROR " + std::to_string(error);
  race::ground::loadsurfaces(engine::texts::openresource("game"));
  race::loadcarsim(engine::texts::openresource("carcoun"), race::playercar);
  if (opponent) race::loadcarsim(engine::texts::openresource("carbull"), race::opponentcar);
  race::simulation::resetrace(race::simulation::placecars);
  return "";
}

// A replay of the game folder with what its race needs: "" or what went wrong.
inline std::string preparereplay(const char* name) {
  race::replayrace::reserveblocks();
  return race::replayrace::prepare(nullptr, name);
}

// The 3D pipeline, with the materials of the build that draws.
inline void preparepipeline() {
  race::pipeline::initrender();
  const driver::colourtables& c = driver::current->colours;
  race::pipeline::setmaterials(c.materialcolour, c.materialsecond, c.materialkind, c.materialpattern);
}

// The screen with the game's palette, and the 3D pipeline.
inline void preparescreen() {
  mcga::select();
  mcga::initvideo();
  pc::farptr cursors[3];
  mcga::loadmousecursors(cursors);
  preparepipeline();
}

// What the race view draws with, as the race resources load it: the cars'
// and the track's shapes, the scenery of the track's background, the
// explosions and arrows of "zrgame2" and the game resource's texts.
inline void loaddrawing() {
  const frontend::gamesetup::gamesetup& setup = frontend::gamesetup::currentsetup();
  race::raceshapes::loadcarshapes(setup.playercar, setup.opponent ? setup.opponentcar : "\xff");
  const pc::farptr sprites = engine::shapefiles::loadchunkyshapefile("zrgame2");
  const pc::farptr explosions[3] = {engine::resources::locateshape(sprites, "ex01"),
                                    engine::resources::locateshape(sprites, "ex02"),
                                    engine::resources::locateshape(sprites, "ex03")};
  race::raceview::setexplosions(explosions);
  race::messages::setresources(engine::texts::openresource("game"), engine::resources::locateshape(sprites, "left"),
                               engine::resources::locateshape(sprites, "righ"), engine::files::loadfile("fontled.fnt", true));
  const uint8_t background = pc::peek8(race::ground::trackblock() + offsetof(frontend::gamesetup::trackblock, background));
  race::horizon::loadscenery(background, background);
  race::raceshapes::loadtrackshapes();
}

// The full-screen view as the race lays it out: 35 degrees across, the
// height's sixth vertically.
inline void fullscreenview() { engine::fixmath::setfieldofview(35, 200 / 6, 320, 200); }

// The frames of a race as the race loop draws them into the off-screen page
// and shows them on a one-page screen: the 3D view, in the cockpit under the
// player's dashboard, which is loaded when first needed.
struct raceframes {
  pc::farptr page;
  race::dirtyrects::screenrect view{0, 320, 0, 200};
  bool dashboard = false;

  raceframes() : page(driver::current->windowdef(320, 200, 15)) { race::dirtyrects::setoffscreenpage(page); }

  // The layout of the camera view: the dashboard in the cockpit.
  void layout(uint8_t cameraview) {
    race::viewsettings::settings& s = race::viewsettings::current();
    const bool cockpit = cameraview == race::viewsettings::cockpit && !s.followopponent;
    if (cockpit && !dashboard) race::dashboard::dashboard(race::dashboard::load);
    dashboard = dashboard || cockpit;
    const race::dashboard::layout& d = race::dashboard::currentlayout();
    view = cockpit ? race::dirtyrects::screenrect{0, 320, d.viewtop, d.viewbottom} : race::dirtyrects::screenrect{0, 320, 0, 200};
    s.dashboardtop = cockpit ? d.viewtop : 0;
    s.cameraview = cameraview;
    s.fullredraw = 1;
    engine::fixmath::setfieldofview(35, static_cast<int16_t>(view.bottom / 6), 320, view.bottom);
  }

  void frame() {
    race::viewsettings::settings& s = race::viewsettings::current();
    const bool cockpit = view.bottom < 200;
    driver::current->setwindow(page);
    if (s.fullredraw && cockpit) {
      driver::current->setclip(0, 320, view.bottom, 200);
      race::dashboard::dashboard(race::dashboard::fulldraw);
      driver::current->setclip(0, 320, 0, 200);
    }
    race::raceview::drawraceview(0, view);
    const race::dashboard::layout& d = race::dashboard::currentlayout();
    if (cockpit && !d.overlay.isnull()) {
      if (race::viewsettings::partialupdate()) {
        race::dirtyrects::screenrect& first = race::dirtyrects::thisframe()[race::dirtyrects::overlayslot];
        race::dirtyrects::unionrect(first, {0, 320, d.overlaytop, view.bottom}, first);
      }
      driver::current->andpackedpos(d.overlaymask);
      driver::current->orpackedpos(d.overlay);
    }
    race::dirtyrects::showview(view);
    if (cockpit) {
      driver::current->setclip(0, 320, view.bottom, 200);
      race::dashboard::dashboard(race::dashboard::update);
      driver::current->setclip(0, 320, 0, 200);
    }
    if (s.fullredraw) --s.fullredraw;
  }
};

}  // namespace racedrawing
