/*
 * Draws the replay panel and turns keys and pointer into playback, seeking, camera moves and the
 * race menu. Drawing compares the wanted state with what the current display page last showed and
 * repaints only the differences. An input pass polls and redraws until an action needs a new frame
 * or playback should run on, and then returns to its caller; 1 means the race's own key handler
 * took the key. Holding and seeking run loops of their own that call the same drawing code. The
 * pictures must be located before the first draw, and a page whose contents were lost must be
 * forgotten so that it is painted in full.
 */
#include "race/replaypanel.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>

#include "engine/fixmath.h"
#include "engine/display.h"
#include "engine/formats.h"
#include "engine/keyboard.h"
#include "engine/menuinput.h"
#include "engine/primitives.h"
#include "engine/resources.h"
#include "engine/texts.h"
#include "engine/timer.h"
#include "engine/toolkit.h"
#include "platform/modulestate.h"
#include "race/camera.h"
#include "race/dirtyrects.h"
#include "race/enginesounds.h"
#include "race/raceframe.h"
#include "race/raceloop.h"
#include "race/racemenu.h"
#include "race/raceresources.h"
#include "race/racetimer.h"
#include "race/simulation.h"
#include "race/viewsettings.h"

using engine::display::driverentries;

namespace race::replaypanel {
namespace {

namespace mi = engine::menuinput;
namespace rt = racetimer;
using engine::keyboard::keycode;
using pc::farptr;

using namespace engine::keyboard::keys;
constexpr keycode plus = '+', minus = '-';
constexpr uint8_t ctrlscan = 29;
constexpr uint8_t heldbuttons = 0x30;

// The panel, the four camera-view pictures, then the off and on pictures of
// controls 0 to 8.
constexpr char picturenames[] = "rplyrpicrpacrpmcrptc"
                                "bof6bof5bof4bof3bof2bof1bof0zoompann"
                                "bon6bon5bon4bon3bon2bon1bof0zoompann";
// One panel, four views, nine off and nine on pictures: 5 + 9 = 14 and 14 + 9 = 23. The on half
// repeats three off names, so controls 6 to 8 look the same either way.
constexpr int panelpicture = 0, firstview = 1, firstoff = 5, firston = 14, picturecount = 23;

// Each area is x1, x2, y1, y2. The order matters: the controls usable in a view are always the
// first ones of this table.
constexpr mi::area controls[controlcount] = {
    {272, 314, 176, 193}, {109, 151, 176, 193}, {274, 314, 156, 173}, {232, 274, 156, 173}, {190, 232, 156, 173},
    {151, 190, 156, 173}, {108, 151, 156, 173}, {66, 91, 156, 193},   {10, 47, 156, 193}};
constexpr mi::area viewpicture{0, 103, 151, 199};
// The last usable control, by camera view.
constexpr int highest[4] = {menubutton, menubutton, pancontrol, zoomcontrol};

// Keyboard moves between the controls, by the selected control.
constexpr std::array<int, controlcount> leftof{1, 7, 3, 4, 5, 6, 7, 8, 8};
// An entry equal to its own index is an edge where the key does nothing, as rightof[0] is.
constexpr std::array<int, controlcount> rightof{0, 0, 2, 2, 3, 4, 5, 1, 7};
constexpr std::array<int, controlcount> above{2, 6, 2, 3, 4, 5, 6, 7, 8};
constexpr std::array<int, controlcount> below{0, 1, 0, 0, 1, 1, 1, 7, 8};

// barspan is barwidth less blocksize, 116 - 6 = 110, so the block still fits inside the bar at the
// last tick.
constexpr int16_t barx = 154, bary = 177, barwidth = 116, barspan = 110, blocksize = 6;
constexpr int16_t timey = 187, targetx = 152, totalx = 216;
constexpr int barelement = 23, frameelement = 24;
constexpr int16_t waity = 100;

// What one display page shows of the panel.
struct pagestate {
  bool drawn = false;
  // No real view, control, time or bar position is -1, so a fresh state repaints every part.
  int view = -1;
  bool lit[buttoncount] = {};
  int frame = -1;  // the control whose selection frame is drawn
  int32_t time = -1;
  int32_t shown = -1, target = -1;  // bar positions
};

struct panelstate {
  farptr pictures[picturecount];
  int selected = menubutton;  // kept from race to race
  // A single value, so lighting one button puts out the one before it.
  int lit = pausebutton;
  // Each page remembers its own contents, because a change drawn on one is still missing from the
  // other.
  pagestate pages[2];
};
pc::modulestate<panelstate> self;

rt::raceflags& flags() { return rt::flags(); }
uint16_t tick() { return simulation::state().stats.tick; }
// The mask keeps the view within the four-entry tables.
int cameraview() { return viewsettings::current().cameraview & 3; }
int highestcontrol() { return highest[cameraview()]; }
uint16_t element(int e) { return driverentries().colours.elementcolours[e]; }
uint16_t white() { return driverentries().colours.logicalcolours[14]; }

farptr picture(int control, bool on) { return self.pictures[(on ? firston : firstoff) + control]; }
bool islit(int control) { return control < buttoncount && self.lit == control; }

void writetime(uint32_t ticks, int16_t x) {
  const std::string text = engine::formats::formattime(ticks, true);
  engine::toolkit::usefont(raceresources::ledfont());
  driverentries().setfontcolours(white(), 0);
  driverentries().drawtextbox(text.c_str(), x, timey);
  // Restores the default font so that later text does not come out in the LED font.
  engine::toolkit::usedefaultfont();
}

int16_t barposition(uint16_t t) {
  const uint16_t recorded = rt::recordedlength();
  // The product needs 32 bits: 12000 * 110 is 1320000. Tick 3000 of 12000 gives 330000 / 12000 =
  // 27. An empty recording gives 0 instead of dividing by zero.
  return recorded ? static_cast<int16_t>(uint32_t{t} * barspan / recorded) : 0;
}

// The filled block marks the simulated tick, the outline the target. Positions are compared in
// pixels, so with 12000 ticks the bar is repainted about once in 109 ticks.
void drawbar(pagestate& p, uint16_t shown, uint16_t target) {
  const int16_t s = barposition(shown), t = barposition(target);
  if (s == p.shown && t == p.target) return;
  driverentries().fillrectnc(barx, bary, barwidth, blocksize, element(barelement));
  driverentries().fillrectnc(static_cast<int16_t>(barx + s), bary, blocksize, blocksize, white());
  engine::primitives::drawrectangle(static_cast<int16_t>(barx + t), bary, static_cast<int16_t>(barx + t + 5),
                                    static_cast<int16_t>(bary + 5), element(frameelement));
  p.shown = s, p.target = t;
}

void drawbuttons(pagestate& p) {
  bool same = p.frame == self.selected;
  for (int b = 0; b < buttoncount; ++b) same = same && p.lit[b] == islit(b);
  if (same) return;
  // Repainting the control's picture erases the old selection frame. The new frame is drawn last,
  // or a button picture could cover it.
  if (p.frame >= 0) driverentries().putpackedpos(picture(p.frame, islit(p.frame)));
  for (int b = 0; b < buttoncount; ++b) {
    if (p.lit[b] && !islit(b)) driverentries().putpackedpos(picture(b, false));
    if (islit(b)) driverentries().putpackedpos(picture(b, true));
    p.lit[b] = islit(b);
  }
  const mi::area& c = controls[self.selected];
  engine::primitives::drawrectangle(c.x1, c.y1, c.x2, c.y2, element(frameelement));
  p.frame = self.selected;
}

void draw(uint16_t shown, uint16_t target) {
  pagestate& p = self.pages[viewsettings::current().pageindex & 1];
  const uint16_t dropped = flags().droppedticks;
  mi::hidecursor();
  if (!p.drawn) {
    driverentries().putpackedpos(self.pictures[panelpicture]);
    // The panel picture has covered everything, so the page's memory is cleared and each part
    // below draws again. The total time is written only here.
    p = {};
    writetime(uint32_t{rt::recordedlength()} + dropped, totalx);
    p.drawn = true;
  }
  if (const int32_t time = int32_t{target} + dropped; time != p.time) {
    writetime(static_cast<uint32_t>(time), targetx);
    p.time = time;
  }
  if (cameraview() != p.view) {
    driverentries().putpackedpos(self.pictures[firstview + cameraview()]);
    // The new view may offer fewer controls than the old one.
    self.selected = std::min(self.selected, highestcontrol());
    // The view picture covers the zoom and pan areas, so a frame there is already gone. Erasing it
    // in drawbuttons would put the control's picture over the new view.
    if (p.frame == zoomcontrol || p.frame == pancontrol) p.frame = -1;
    p.view = cameraview();
  }
  drawbar(p, shown, target);
  drawbuttons(p);
  mi::showcursor();
}

void drawnow() { draw(tick(), tick()); }

void silence() {
  // Set before the sound update, so that the update already sees the pause.
  flags().replaypaused = 1;
  enginesounds::updatecarsounds();
}

// "Please wait" over the view while the simulation runs to a far tick; the
// frame after it copies the view over the text again.
void showwait() {
  const farptr text = engine::texts::locatetext(raceresources::gameresource(), "wai");
  char buffer[64];
  engine::texts::copytext(buffer, sizeof buffer, text);
  const engine::toolkit::textrect r =
      engine::toolkit::shadowtext(buffer, engine::toolkit::centrex(buffer), waity, white(), 0);
  // A partial update copies only recorded rectangles, so the text's area joins the overlay slot;
  // otherwise the text could stay on screen.
  if (viewsettings::partialupdate()) {
    dirtyrects::screenrect& first = dirtyrects::previousframe()[dirtyrects::overlayslot];
    dirtyrects::unionrect(first, {r.left, r.right, r.top, r.bottom}, first);
  }
}

// Forward (+1) or back (-1) while the button is held, faster the longer;
// the bar's target frame follows.
uint16_t holdtarget(int direction) {
  const uint16_t from = flags().inputposition, recorded = rt::recordedlength();
  auto targetof = [&](int32_t v) {
    // v counts twentieths of a tick, so even a short tap moves by 20 / 20 = 1 tick. The signed
    // 32-bit sum lets the clamp catch a step below 0.
    const int32_t t = from + direction * (v / 20);
    return static_cast<uint16_t>(std::clamp<int32_t>(t, 0, recorded));
  };
  int32_t v = 20;
  uint16_t target = targetof(v);
  while (mi::heldflags() & heldbuttons) {
    const uint16_t elapsed = engine::toolkit::elapsedticks();
    mi::pollinput(elapsed);
    // The growth rate rises with v: at 20 it is 3 per elapsed tick, so 10 elapsed ticks give 50, a
    // move of 2. From v = 4850 it stays at 100, or 5 replay ticks per elapsed tick.
    v += int32_t{elapsed} * std::min<int32_t>(v / 50 + 3, 100);
    target = targetof(v);
    draw(tick(), target);
  }
  return target;
}

// The simulation from the nearest snapshot on to the target, the panel
// following each tick.
void seekto(uint16_t target) {
  showwait();
  simulation::seekreplay(target);
  flags().inputposition = target;
  while (tick() < target) {
    simulation::simulatetick();
    draw(tick(), target);
  }
}

void forward() {
  silence();
  self.lit = forwardbutton;
  const uint16_t target = holdtarget(1);
  self.lit = pausebutton;
  seekto(target);
  mi::pollinput(1000);
}

void rewind() {
  silence();
  self.lit = rewindbutton;
  const uint16_t target = holdtarget(-1);
  self.lit = pausebutton;
  // At the start of the recording the clamp leaves the target where it was, so nothing is
  // simulated again; the redraw still moves the light to pause.
  if (target != flags().inputposition) seekto(target);
  drawnow();
  mi::pollinput(1000);
}

void backtostart() {
  silence();
  self.lit = startbutton;
  drawnow();
  simulation::seekreplay(0);
  // Keeps the start button visibly lit for a moment, as the seek alone could be too quick to see.
  engine::timer::waitticks(50);
  self.lit = pausebutton;
  drawnow();
}

// + and -: the TV camera's height, or the orbit's distance in every other
// view; true when it changed.
bool zoom(keycode key) {
  // Plus raises the TV camera but shortens the orbit's distance. At a limit the result is false,
  // which keeps the input pass from asking for a frame that would look the same.
  camera::orbitsettings& o = camera::orbit();
  const bool in = key == plus;
  if (cameraview() == viewsettings::tv) {
    if (in && o.tvheight < 900) return o.tvheight += 30, true;
    if (!in && o.tvheight > 0) return o.tvheight -= 30, true;
  } else {
    if (in && o.distance > 120) return o.distance -= 30, true;
    if (!in && o.distance < 1500) return o.distance += 30, true;
  }
  return false;
}

// Ctrl held, or the pan control pressed: the orbit turns and zooms.
bool pan(keycode key) {
  camera::orbitsettings& o = camera::orbit();
  switch (key) {
    case up: return o.pitch < 240 ? (o.pitch += 16, true) : false;
    // Pitch moves in steps of 16 between -240 and 240: from -240 the next step would reach -256
    // and is refused. Yaw has no limit.
    case down: return o.pitch - 16 > -256 ? (o.pitch -= 16, true) : false;
    case left: return o.yaw -= 16, true;
    case right: return o.yaw += 16, true;
    case plus: case minus: return zoom(key);
    default: return false;
  }
}

bool panning() {
  // Selecting the pan control is not enough; without a held button the arrows still move the
  // selection.
  return engine::keyboard::keydown(ctrlscan) || (self.selected == pancontrol && (mi::heldflags() & heldbuttons));
}

void navigate(keycode key) {
  const std::array<int, controlcount>& table = key == left ? leftof : key == right ? rightof : key == up ? above : below;
  const int next = table[self.selected];
  // Only leftof leads from the buttons to controls 7 and 8, so only left can reach a control the
  // view lacks; the selection then stays put.
  if (key != left || next <= highestcontrol()) self.selected = next;
}

// Space or Enter over the zoom control zooms by the half it is on; over
// the pan control it turns towards the pointer; over the camera picture
// it changes the view.
keycode pointerkey(int hit, keycode key) {
  if (key != space && key != enter) return key;
  const int16_t x = mi::mousex(), y = mi::mousey();
  if (hit == zoomcontrol) {
    const mi::area& c = controls[zoomcontrol];
    // Returned as an arrow, which handlekey turns into plus or minus while the zoom control is
    // selected.
    return y > (c.y1 + c.y2) / 2 ? down : up;
  }
  if (hit == pancontrol) {
    const mi::area& c = controls[pancontrol];
    // A turn has 1024 units with 0 pointing up. Adding 128 centres each quarter on its arrow: 400
    // gives 528 / 256 = 2, down. The unsigned cast wraps negative angles: -200 gives 65464,
    // quarter 255, and 255 % 4 = 3, left. Screen y grows downwards, hence the swapped subtraction.
    const auto a = static_cast<uint16_t>(engine::fixmath::polarangle(static_cast<int16_t>(x - (c.x1 + c.x2) / 2),
                                                                      static_cast<int16_t>((c.y1 + c.y2) / 2 - y)) + 128);
    constexpr keycode directions[4] = {up, right, down, left};
    return directions[(a / 256) % 4];
  }
  const mi::area viewarea[1] = {viewpicture};
  // Requires that no usable control was hit, so zoom and pan, which lie inside this picture, take
  // precedence in the views that have them.
  if (hit < 0 && mi::hittest(viewarea) == 0) return 'c';
  return key;
}

// go stays in the input pass's loop; back leaves it so that the caller can continue.
enum class outcome { go, back };

// Space or Enter on the selected control.
outcome press() {
  switch (self.selected) {
    case forwardbutton: forward(); return outcome::back;
    case rewindbutton: rewind(); return outcome::back;
    case fastbutton:
      // Returning go is enough to start playback: with the pause flag cleared, the next pass
      // without a key or selection change leaves the loop.
      self.lit = fastbutton, flags().replayspeed = rt::fastspeed, flags().replaypaused = 0;
      return outcome::go;
    case playbutton:
      self.lit = playbutton, flags().replayspeed = rt::normalspeed, flags().replaypaused = 0;
      return outcome::go;
    case pausebutton:
      silence();
      self.lit = pausebutton;
      drawnow();
      return outcome::go;
    case startbutton: backtostart(); return outcome::back;
    case menubutton: racemenu::racemenu(); return outcome::back;
    default: return outcome::go;
  }
}

outcome handlekey(keycode key) {
  // Panning takes every key, so Space, Enter and Escape do none of their usual work while Ctrl is
  // held.
  if (panning()) return pan(key) ? outcome::back : outcome::go;
  switch (key) {
    case space: case enter: return press();
    case escape: racemenu::racemenu(); return outcome::back;
    case plus: case minus: return zoom(key) ? outcome::back : outcome::go;
    case up: case down:
      // Up and down zoom here instead of navigating; left and right move off the control.
      if (self.selected == zoomcontrol) return zoom(key == up ? plus : minus) ? outcome::back : outcome::go;
      navigate(key);
      return outcome::go;
    case left: case right: navigate(key); return outcome::go;
    default: return outcome::go;
  }
}

int16_t inputpass() {
  self.selected = std::min(self.selected, highestcontrol());
  driverentries().drawvisible();
  // Points drawing at the page on screen, so that panel changes show at once without a page flip.
  if (driverentries().startup.twopages)
    viewsettings::current().pageindex = static_cast<uint8_t>(driverentries().displayedpage());
  for (;;) {
    keycode key = mi::pollinput(engine::toolkit::elapsedticks());
    bool changed = false;
    const int hit = mi::hittest(std::span<const mi::area>(controls, static_cast<size_t>(highestcontrol() + 1)));
    if (hit >= 0 && hit != self.selected) {
      self.selected = hit;
      // Hovering onto another control without a key still has to be drawn once, so it must not
      // count as an idle pass.
      changed = key == 0;
    }
    key = pointerkey(hit, key);
    // The race's keys come before the panel's own, including the 'c' made by pointerkey. Escape is
    // held back because it opens the menu here.
    if (key != 0 && key != escape && raceloop::racekey(key)) return 1;
    // Running playback leaves as soon as nothing happens, so the race goes on; a paused replay
    // keeps polling.
    if (!flags().replaypaused && key == 0 && !changed) return 0;
    if (!raceframe::panelshown()) raceframe::forcelayout();
    // The replay can be paused without the pause button, so the light is brought into line before
    // drawing.
    if (flags().replaypaused && (self.lit == playbutton || self.lit == fastbutton)) self.lit = pausebutton;
    drawnow();
    if (key != 0 && handlekey(key) == outcome::back) return 0;
  }
}

}  // namespace

// The meaning of a and b depends on mode: drawing takes the shown and target ticks, lighting a
// button in a, and input uses neither.
int16_t replaypanel(int mode, uint16_t a, uint16_t b) {
  switch (mode) {
    case drawing: draw(a, b); return 0;
    case lighting: self.lit = a; return 0;
    case input: return inputpass();
    default: return 0;
  }
}

void findpictures(farptr zrgame) {
  engine::resources::locateshapes(zrgame, picturenames, self.pictures);
  // Each race starts with pause lit, while the selection is left as it was.
  self.lit = pausebutton;
}

// Clearing this one flag suffices, since draw resets the rest of the page's memory when it finds
// it false.
void forgetpage(int page) { self.pages[page & 1].drawn = false; }

int selected() { return self.selected; }
int lit() { return self.lit; }

}  // namespace race::replaypanel
