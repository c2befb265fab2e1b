/*
 * Loads what a race, replay or demo needs into one shared state and gives it back in the reverse
 * order. loadrace runs the whole sequence, and freerace undoes it as far as it got, because
 * handles not yet loaded are still null and get skipped. Other modules receive loaded blocks on
 * the way, so a block must be there before the step that passes it on: loading the sprites hands
 * out the game resource and the LED font. Both memory checks end loadrace with 1 and leave the
 * freeing to the caller.
 */
#include "race/raceresources.h"

#include <cctype>
#include <string>

#include "engine/display.h"
#include "engine/loading.h"
#include "engine/memory.h"
#include "engine/performance.h"
#include "engine/resources.h"
#include "engine/texts.h"
#include "frontend/gamesetup.h"
#include "platform/modulestate.h"
#include "race/cardata.h"
#include "race/dashboard.h"
#include "race/dirtyrects.h"
#include "race/enginesounds.h"
#include "race/ground.h"
#include "race/horizon.h"
#include "race/messages.h"
#include "race/opponent.h"
#include "race/raceframe.h"
#include "race/raceshapes.h"
#include "race/racetimer.h"
#include "race/raceview.h"
#include "race/replaypanel.h"
#include "race/viewsettings.h"

using engine::display::driverentries;

namespace race::raceresources {
namespace {

namespace gs = frontend::gamesetup;
namespace ld = engine::loading;
using pc::farptr;

constexpr int programdisk = 2, soundsdisk = 3, opponentsdisk = 4;
constexpr uint16_t wholeplanes = 15;

struct resourcesstate {
  bool loaded = false;
  bool demo = false;  // what the load saw, so the free matches it
  farptr voicebank, effects, ledfont, panel, game, sprites, page;
};
pc::modulestate<resourcesstate> self;

bool hasopponent() { return gs::currentsetup().opponent != 0; }

// A car's resource: "car" and its id in lower case.
std::string carresource(const char* id) {
  std::string name = "car";
  for (int i = 0; i < gs::carid; ++i) name += static_cast<char>(std::tolower(static_cast<unsigned char>(id[i])));
  return name;
}

// The resource is open only while loadcarsim reads it, so freerace has nothing to close for a
// car's data.
void loadcar(const char* id, int which) {
  const farptr resource = engine::texts::openresource(carresource(id).c_str());
  loadcarsim(resource, which);
  engine::texts::closeresource(resource);
}

// Both cars get an engine from the same block and the same two sound files, each under a handle of
// its own; the files must be loaded before InitEngine takes them. Without an opponent only the
// player's handle is set.
void loadenginesounds() {
  ld::askdisk(soundsdisk);
  self.voicebank = ld::loadwithretry(ld::voicebank, "eng1");
  self.effects = ld::loadwithretry(ld::effectsfile, "eng");
  enginesounds::initenginesounds();
  const enginesounds::engineblock engine = enginesounds::carengine();
  enginesounds::setcarhandle(playercar, enginesounds::InitEngine(engine, self.voicebank, self.effects));
  enginesounds::clearsoundstate();
  if (hasopponent())
    enginesounds::setcarhandle(opponentcar, enginesounds::InitEngine(engine, self.voicebank, self.effects));
  racetimer::resetsoundcounter();
}

// A null handle is passed over and a freed one becomes null, so freeing twice, or after a load
// that stopped early, does nothing more.
template <typename freeing>
void drop(farptr& block, freeing free) {
  if (!block.isnull()) free(block);
  block = {};
}

void cached(farptr& block) { drop(block, [](farptr b) { engine::memory::releasememory(b); }); }

// The dashboard and the replay panel, which the demo shows neither of.
void loadpanels() {
  dashboard::dashboard(dashboard::load);
  self.panel = ld::loadwithretry(ld::packedshapefile, "zrgame");
  replaypanel::findpictures(self.panel);
}

void freepanels() {
  cached(self.panel);
  dashboard::dashboard(dashboard::release);
}

// The off-screen page of the one-page builds needs a block of its own.
bool makeoffscreenpage() {
  const driver::constants& c = driverentries().startup;
  // self.page stays null here, so freerace has no window to release.
  if (c.twopages) return true;
  // With one pixel per byte and one plane this gives 64000 / 1 + 18 = 64018 bytes, and a largest
  // free block of just that size is still refused.
  const uint32_t needed = 64000u / (c.pixelsperbyte * c.planecount) + 18;
  if (engine::memory::largestfreebytes() <= needed) return false;
  self.page = driverentries().windowdef(320, 200, wholeplanes);
  dirtyrects::setoffscreenpage(self.page);
  return true;
}

}  // namespace

void loadcardata() {
  const gs::gamesetup& setup = gs::currentsetup();
  loadcar(setup.playercar, playercar);
  if (!hasopponent()) return;
  loadcar(setup.opponentcar, opponentcar);
  ld::askdisk(opponentsdisk);
  opponent::loadopponentroute();
}

void opengameresource() {
  self.game = engine::texts::openresource("game");
  ground::loadsurfaces(self.game);
}

void closegameresource() { drop(self.game, engine::texts::closeresource); }

int16_t loadrace() {
  const gs::gamesetup& setup = gs::currentsetup();
  // Set before the first load, so that freerace also works after either return of 1 below.
  self.loaded = true;
  self.demo = viewsettings::current().demo != 0;
  self.page = {};
  ld::askdisk(programdisk);
  raceshapes::loadcarshapes(setup.playercar, hasopponent() ? setup.opponentcar : "\xff");
  loadcardata();
  loadenginesounds();
  self.ledfont = ld::loadwithretry(ld::plainfile, "fontled.fnt");
  engine::performance::settings().partialupdate = engine::performance::settings().partialupdatesetting;
  dirtyrects::resetdirtyrects();
  if (!self.demo) loadpanels();
  opengameresource();
  loadgamesprites();
  horizon::loadscenery(pc::peek8(ground::trackblock() + offsetof(gs::trackblock, background)), 0);
  // Free memory is measured here, after the cars, sounds, panels and scenery have taken theirs; a
  // shortage skips the page and the layout.
  if (raceshapes::loadtrackshapes() != 0) return 1;
  if (!makeoffscreenpage()) return 1;
  viewsettings::current().followopponent = 0;
  raceframe::forcelayout();
  return 0;
}

void freerace() {
  if (!self.loaded) return;
  drop(self.page, engine::display::releasewindow);
  // dirtyrects was given the page's handle too, so it is cleared once the window is gone.
  dirtyrects::setoffscreenpage({});
  raceshapes::freetrackshapes();
  horizon::freescenery();
  freegamesprites();
  closegameresource();
  if (!self.demo) freepanels();
  cached(self.ledfont);
  enginesounds::freeenginesounds();
  cached(self.effects);
  cached(self.voicebank);
  raceshapes::freecarshapes();
  self.loaded = false;
}

void loadgamesprites() {
  self.sprites = ld::loadwithretry(ld::chunkyshapefile, "zrgame2");
  const farptr explosions[3] = {engine::resources::locateshape(self.sprites, "ex01"),
                                engine::resources::locateshape(self.sprites, "ex02"),
                                engine::resources::locateshape(self.sprites, "ex03")};
  raceview::setexplosions(explosions);
  messages::setresources(self.game, engine::resources::locateshape(self.sprites, "left"),
                         engine::resources::locateshape(self.sprites, "righ"), self.ledfont);
}

void freegamesprites() { cached(self.sprites); }

farptr gameresource() { return self.game; }
farptr ledfont() { return self.ledfont; }
bool loaded() { return self.loaded; }

}  // namespace race::raceresources
