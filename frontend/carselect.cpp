/*
 * Runs the car choice as one blocking call: selectcar fills a session, run loops over it until
 * "done" is chosen, and the results go back through the references. Pictures are composed in the
 * picture window first, then copied to the screen. A change of car rebuilds the lower half through
 * loadcar, while the view at the top is drawn anew on every pass. loadcar has to come before
 * drawview and the paint button, because both read the car shape it loads.
 */
#include "frontend/carselect.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "engine/dialogs.h"
#include "engine/display.h"
#include "engine/files.h"
#include "engine/fixmath.h"
#include "engine/formats.h"
#include "engine/loading.h"
#include "engine/memory.h"
#include "engine/menuinput.h"
#include "engine/resources.h"
#include "engine/shapefiles.h"
#include "engine/texts.h"
#include "engine/toolkit.h"
#include "frontend/fonts.h"
#include "frontend/gamesetup.h"
#include "frontend/screen.h"
#include "frontend/main.h"
#include "race/cardata.h"
#include "race/drivetrain.h"
#include "race/pipeline.h"
#include "race/raceshapes.h"
#include "race/simulation.h"
#include "race/viewsettings.h"

using engine::display::driverentries;

namespace frontend::carselect {
namespace {

namespace kit = engine::toolkit;
namespace mi = engine::menuinput;
namespace rs = race::raceshapes;
using engine::keyboard::keycode;
using race::dirtyrects::screenrect;

constexpr int cardisk = 2;
constexpr int16_t pleasewaity = 90;
// Once kit::idleticks passes this, run acts as if Enter had been pressed on "done".
constexpr uint32_t idlelimit = 12000;
using namespace engine::keyboard::keys;

// The order is that of areas and buttonkeys, from top to bottom; the last value is the count that
// the arrow keys wrap around.
enum button : int { done = 0, next = 1, previous = 2, gearbox = 3, paint = 4, buttons = 5 };
// Each area is one pixel larger than its button on every side: the first spans rows 107 to 124,
// its button rows 108 to 123.
constexpr mi::area areas[buttons] = {
    {229, 316, 107, 124}, {229, 316, 125, 142}, {229, 316, 143, 160}, {229, 316, 161, 178}, {229, 316, 179, 196}};
constexpr const char* buttonkeys[buttons] = {"bdo", "bnx", "bla", "bau", "bco"};
constexpr int16_t buttonx = 230, buttonwidth = 86, buttonheight = 16;

// The opponent's picture stays at the right of the view.
constexpr int16_t portraitx = 240, portraitwidth = 80, viewheight = 96;

// The speed graph: 800 steps across 38 pixels, 150 units up 64 pixels.
constexpr int graphsteps = 800;
constexpr int16_t graphleft = 28, graphbottom = 181, graphtop = 117, graphwidth = 38, graphheight = 64;
constexpr int32_t graphspeed = 150;
constexpr int graphelement = 25;
constexpr uint8_t accelerate = 1;

// Where the turning car stands before the camera, which looks down on it a little.
constexpr int16_t cardistance = 480, carheight = 160;
// A full turn is 1024 units, as the mask in run shows, so this is about 14 degrees.
constexpr engine::fixmath::angle camerapitch = -40;

struct session {
  std::vector<std::string> cars;
  size_t current = 0;
  int opponent = 0;
  uint8_t paint = 0, gearbox = 0;
  pc::farptr window, pictures, misc, carresource, portrait;
  // Set once the first picture is up; run does not return before that.
  bool drawn = false;
  engine::fixmath::angle yaw = 0;
  // Left, right, top, bottom; selectcar pulls the right edge in to 240 when a portrait stands
  // there.
  screenrect view{0, 320, 0, viewheight};
};


// The car ids of the files car????.res here, at most 32 of them, sorted.
std::vector<std::string> gathercars() {
  std::vector<std::string> ids;
  // The limit counts accepted names and applies before sorting, so with more than 32 cars the
  // search order decides which ones are kept.
  for (const char* p = engine::files::findfirstfile("car*.res"); p != nullptr && ids.size() < maxcars;
       p = engine::files::findnextfile()) {
    const std::string name = engine::files::basename(p);
    // The pattern also finds names of other lengths; only "car" plus exactly carid characters
    // passes, which the copy at the end of selectcar relies on.
    if (name.size() != 3 + gamesetup::carid) continue;
    std::string id = name.substr(3);
    // Upper case makes the ids comparable whatever the case of the file names; the unsigned char
    // keeps toupper within its valid range.
    std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return std::toupper(c); });
    ids.push_back(id);
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

void drawbuttonat(const session& s, int index) {
  // The gearbox button shows "bau" while the gearbox is automatic and "bma" otherwise.
  const char* key = index == gearbox && s.gearbox != gamesetup::automatic ? "bma" : buttonkeys[index];
  kit::drawbutton(screen::text(s.misc, key).c_str(), buttonx, static_cast<int16_t>(areas[index].y1 + 1), buttonwidth,
                  buttonheight, screen::element(kit::buttonlight), screen::element(kit::buttondark),
                  screen::element(kit::buttonfill), 0);
}

void panel(int16_t x, int16_t y, int16_t w, int16_t h) {
  kit::drawbutton(nullptr, x, y, w, h, screen::element(kit::buttonlight), screen::element(kit::buttondark),
                  screen::element(kit::buttonfill), 0);
}

// The graph's scale in the small font, black on white.
void drawgraphlabels() {
  fonts::usesmallfont();
  driverentries().setfontcolours(0, screen::logical(15));
  const struct {
    const char* text;
    int16_t x, y;
  } labels[] = {{"150", 9, 115}, {"100", 9, 135}, {" 50", 9, 155}, {"  0", 9, 175}, {"0  20  40", 26, 185}};
  for (const auto& l : labels) driverentries().drawtextbox(l.text, l.x, l.y);
  kit::usedefaultfont();
}

// Full throttle from a standstill for 40 seconds at 20 ticks a second, the
// road speed plotted until it passes the top of the graph.
void drawspeedgraph() {
  gamesetup::gamesetup& setup = gamesetup::currentsetup();
  // The run drives the real player state under changed settings, so the tick rate and gearbox are
  // kept here and put back at the end.
  const gamesetup::gamesetup kept = setup;
  setup.tickrate = 20;
  setup.playergearbox = gamesetup::automatic;  // the car's best, whichever box is chosen
  race::simulation::resetrace(race::simulation::placecars);
  race::carstate& car = race::simulation::state().player;
  const uint16_t colour = screen::element(graphelement);
  for (int k = 0; k < graphsteps; ++k) {
    race::drivetrain::updatedrivetrain(accelerate, 0, &car, &race::car(race::playercar));
    // The road speed has eight fraction bits: 25600 is 100, which plots at 181 - 100 * 64 / 150 =
    // 139.
    const int32_t speed = car.roadspeed >> 8;
    const auto y = static_cast<int16_t>(graphbottom - speed * graphheight / graphspeed);
    // A speed of 150 still lands on row 117; the first point above that row ends the curve.
    if (y < graphtop) break;
    // About 21 steps share one pixel column: step 400 goes to x = 28 + 19 = 47.
    driverentries().plotpixel(static_cast<int16_t>(graphleft + graphwidth * k / graphsteps), y, colour);
  }
  setup.tickrate = kept.tickrate;
  setup.playergearbox = kept.playergearbox;
  // The values that depend on the tick rate have to follow it back, or later code would run with
  // those for 20 ticks.
  race::simulation::setratevalues(kept.tickrate);
}

// The car's description in the small font, a line at each "]".
void drawdescription(const session& s) {
  const std::string text = screen::text(s.carresource, "des");
  fonts::usesmallfont();
  driverentries().setfontcolours(0, 0);
  // The line height is the word at offset 14 of the font.
  const auto height = static_cast<int16_t>(pc::peek16(fonts::smallfont() + 14));
  int16_t y = 116;
  size_t from = 0;
  while (from <= text.size()) {
    // Without another "]", find returns npos and the minimum turns it into the text's end. "ab]c"
    // gives "ab" and "c"; then from is 5, past the size of 4, and the loop stops.
    const size_t end = std::min(text.find(']', from), text.size());
    driverentries().drawtext(text.substr(from, end - from).c_str(), 88, y);
    y = static_cast<int16_t>(y + height);
    from = end + 1;
  }
  kit::usedefaultfont();
}

// The car's shapes, resource and figures, and the lower half of the screen.
void loadcar(session& s) {
  // Null only for the first car; after that the previous car's resource is closed before the next
  // is opened.
  if (!s.carresource.isnull()) engine::texts::closeresource(s.carresource);
  rs::freecarshapes();
  const std::string& id = s.cars[s.current];
  rs::loadcarshapes(id.c_str(), gamesetup::currentsetup().opponentcar);
  s.carresource = engine::texts::openresource(("car" + id).c_str());
  // The speed graph below drives these figures, so they must be loaded before it is drawn.
  race::loadcarsim(s.carresource, race::playercar);
  kit::drawtobuffer();
  panel(0, 103, 320, 97);
  panel(5, 109, 70, 85);
  panel(82, 109, 140, 85);
  driverentries().putshapepos(engine::resources::locateshape(s.pictures, "grap"));
  drawgraphlabels();
  for (int b = 0; b < buttons; ++b) drawbuttonat(s, b);
  drawspeedgraph();
  drawdescription(s);
}

// The view at the top: the backdrop, the car turned by its yaw, and the
// opponent's picture beside it.
void drawview(session& s) {
  kit::drawtobuffer();
  // The clip keeps the turning car out of the portrait's part of the window.
  driverentries().setclip(s.view.left, s.view.right, s.view.top, s.view.bottom);
  driverentries().putshapeclippos(engine::resources::locateshape(s.pictures, "stop"));
  race::pipeline::setcamera(0, camerapitch, 0, s.view, false);
  const rs::shape3drecord& shape = rs::carshape(race::playercar, rs::carfull);
  race::pipeline::drawobject o{};
  // The car is placed 160 units below the camera's height and 480 in front of it.
  o.y = static_cast<int16_t>(-carheight);
  o.z = cardistance;
  o.shape = &shape;
  o.yaw = s.yaw;
  o.radius = 1024;
  // Cars differ in their number of paint sets; a number this car lacks is shown as set 0, leaving
  // the session's value as it is.
  o.paintset = s.paint < shape.paintsets ? s.paint : 0;
  race::pipeline::addshape(o);
  race::pipeline::drawpolylist();
  // The portrait lies to the right of the view, so the clip has to be widened before it is drawn.
  driverentries().setclip(0, 320, 0, 200);
  if (!s.portrait.isnull()) driverentries().putshapexy(engine::display::windowblock(s.portrait), portraitx, 0);
}

// A part of the picture window onto the screen.
void copytoscreen(const session& s, const screenrect& r) {
  kit::drawtoscreen();
  // The mouse cursor is taken off during the copy, so that the copy and the cursor don't disturb
  // each other's pixels.
  mi::hidecursor();
  driverentries().setclip(r.left, r.right, r.top, r.bottom);
  driverentries().putshapeclippos(engine::display::windowblock(s.window));
  driverentries().setclip(0, 320, 0, 200);
  mi::showcursor();
}

void act(session& s, int selection, bool& changed) {
  const size_t n = s.cars.size();
  switch (selection) {
    case next: s.current = (s.current + 1) % n, changed = true; break;
    // Adding n - 1 instead of subtracting 1 keeps the unsigned index from wrapping below zero: of
    // five cars, 0 leads to 4.
    case previous: s.current = (s.current + n - 1) % n, changed = true; break;
    case gearbox:
      s.gearbox = s.gearbox == gamesetup::automatic ? 0 : gamesetup::automatic;
      kit::drawtobuffer();
      drawbuttonat(s, gearbox);
      // Only the button column is copied; nothing else in the window has changed, so no reload is
      // asked for.
      copytoscreen(s, {229, 317, 107, 197});
      break;
    case paint: {
      const int sets = rs::carshape(race::playercar, rs::carfull).paintsets;
      // With three sets the choice runs 0, 1, 2, 0. The next drawview shows it, so changed stays
      // as it is.
      s.paint = static_cast<uint8_t>(s.paint + 1 >= sets ? 0 : s.paint + 1);
      break;
    }
    default: break;
  }
}

// The screen's loop: a frame of the turning car each pass, the buttons'
// blink and input; returns when "done" is chosen.
void run(session& s) {
  const uint16_t blink[2] = {screen::element(0), screen::element(1)};
  int selection = done;
  // Starts as true, so that the first pass loads and shows the current car.
  bool changed = true;
  kit::resetblink();
  for (;;) {
    if (changed) {
      loadcar(s);
      drawview(s);
      kit::flashsprite(s.window, 0);
      kit::drawtoscreen();
      kit::resetblink();
      s.drawn = true;
      changed = false;
    }
    const uint16_t elapsed = kit::blinkrect(selection, areas, blink);
    // The turn follows elapsed ticks rather than passes, so its speed does not depend on the
    // drawing rate. The mask wraps it: 1020 + 10 becomes 6.
    s.yaw = static_cast<engine::fixmath::angle>((s.yaw + elapsed) & 1023);
    drawview(s);
    copytoscreen(s, s.view);
    keycode key = mi::pollinput(elapsed);
    // This comes before the mouse test, and the Enter it sets is handled further down in the same
    // pass.
    if (kit::idleticks() > idlelimit) selection = done, key = enter;
    if (const int hit = mi::hittest(areas); hit >= 0 && hit != selection) {
      selection = hit;
      kit::drawtoscreen();
      copytoscreen(s, {228, 318, 106, 198});  // the old outline goes
      kit::resetblink();
    }
    if (key == up || key == down) {
      // Up adds 4 modulo 5, which is one step back: from "done" it goes to the paint button.
      selection = (selection + (key == down ? 1 : buttons - 1)) % buttons;
      copytoscreen(s, {228, 318, 106, 198});
      kit::resetblink();
    } else if (key == enter || key == space || key == escape) {
      kit::resetblink();
      if (selection == done && s.drawn) return;
      act(s, selection, changed);
    }
  }
}

// The opponent's picture at the right of the view, kept from the screen.
pc::farptr keepportrait() {
  const pc::farptr w = driverentries().windowdef(portraitwidth, viewheight, 15);
  kit::drawtoscreen();
  mi::hidecursor();
  // The pixels come from the screen itself, so this has to run while the opponent's picture is
  // still showing. The caller releases the window.
  driverentries().getshapexy(engine::display::windowblock(w), portraitx, 0);
  return w;
}

}  // namespace

void selectcar(char (&id)[gamesetup::carid], uint8_t& paintset, uint8_t& gearbox, int opponent, pc::farptr misc) {
  startup::performance().partialupdate = startup::performance().partialupdatesetting;
  engine::loading::askdisk(cardisk);
  session s;
  s.cars = gathercars();
  // Nothing has been loaded yet, so there is nothing to release on this way out.
  if (s.cars.empty()) return;
  // The id has no terminating zero, hence the explicit length; an id that isn't found selects the
  // first car.
  const auto found = std::find(s.cars.begin(), s.cars.end(), std::string(id, gamesetup::carid));
  s.current = found == s.cars.end() ? 0 : static_cast<size_t>(found - s.cars.begin());
  s.opponent = opponent;
  s.paint = paintset;
  s.gearbox = gearbox;
  engine::dialogs::setpleasewaitheight(pleasewaity);
  engine::dialogs::pleasewait();
  s.pictures = engine::shapefiles::loadshapefile("zrcsel");
  s.misc = opponent == 0 || misc.isnull() ? engine::texts::openresource("misc") : misc;
  if (opponent != 0) {
    s.portrait = keepportrait();
    s.view.right = portraitx;
  }
  engine::fixmath::setfieldofview(36, 17, 320, 100);
  s.window = screen::openpicturewindow();
  run(s);
  screen::closepicturewindow(s.window);
  engine::texts::closeresource(s.carresource);
  rs::freecarshapes();
  if (!s.portrait.isnull()) engine::display::releasewindow(s.portrait);
  // A resource handed in by the caller stays open; only one opened here is closed.
  if (s.misc != misc) engine::texts::closeresource(s.misc);
  engine::memory::releasememory(s.pictures);
  std::memcpy(id, s.cars[s.current].data(), gamesetup::carid);
  paintset = s.paint;
  gearbox = s.gearbox;
  race::viewsettings::current().demo = 0;
}

}  // namespace frontend::carselect
