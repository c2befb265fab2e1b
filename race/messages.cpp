/*
 * Draws what lies on top of the 3D view: windscreen cracks or a rising band of colour after an
 * event, the race clock, and the messages and arrows. drawoverlays picks them from the camera, the
 * car's event state and the race state. The drawing functions report the rectangle they touched,
 * which is merged into the overlay or clock slot of the working set so that a later partial update
 * can repaint it. The band takes its colour from the horizon module, whose colours must be loaded
 * by then.
 */
#include "race/messages.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/display.h"
#include "engine/fixmath.h"
#include "engine/polygon.h"
#include "engine/formats.h"
#include "engine/resources.h"
#include "engine/texts.h"
#include "engine/toolkit.h"
#include "frontend/gamesetup.h"
#include "platform/modulestate.h"
#include "race/horizon.h"
#include "race/player.h"
#include "race/racetimer.h"
#include "race/simulation.h"
#include "race/viewsettings.h"

using engine::display::driverentries;

namespace race::messages {
namespace {

constexpr uint8_t crashevent = 1, sinkevent = 2;
constexpr int16_t framerows = 200;  // the crack lines' rows are of a 200-row frame
constexpr uint32_t crackline = 8;   // x1, y1, x2, y2

struct messagestate {
  pc::farptr resource;
  pc::farptr arrows[2];
  pc::farptr font;
};
pc::modulestate<messagestate> self;

using engine::fixmath::wrap16;

// Right and bottom are exclusive while extendrect takes points, so the last point inside is
// passed: a rectangle from 10 to 20 adds the points 10 and 19. An invalid rectangle must not widen
// r.
void grow(screenrect& r, const screenrect& by) {
  if (!dirtyrects::valid(by)) return;
  dirtyrects::extendrect(by.left, by.top, r);
  dirtyrects::extendrect(wrap16(by.right - 1), wrap16(by.bottom - 1), r);
}

}  // namespace

// Each pointer may be null: without the resource neither cracks nor messages are drawn, without an
// arrow that arrow is left out, and without the font the clock is.
void setresources(pc::farptr gameresource, pc::farptr leftarrow, pc::farptr rightarrow, pc::farptr ledfont) {
  self.resource = gameresource;
  self.arrows[0] = leftarrow, self.arrows[1] = rightarrow;
  self.font = ledfont;
}

screenrect drawcracks(uint16_t ticks, int16_t top, int16_t height) {
  screenrect changed = dirtyrects::emptyrect;
  if (self.resource.isnull()) return changed;
  uint32_t linebytes = 0, stagebytes = 0;
  const pc::farptr lines = engine::resources::locateentrybytes(self.resource, "crak", linebytes);
  const pc::farptr stages = engine::resources::locateentrybytes(self.resource, "cinf", stagebytes);
  // At least the count word must be there, or the subtraction below would go under zero.
  if (lines.isnull() || stages.isnull() || stagebytes < 2) return changed;
  // The counts come from a file: no stage or line past what the items hold.
  const uint16_t stagecount = std::min<uint32_t>(pc::peek16(stages), stagebytes / 2 - 1);
  if (stagecount == 0) return changed;
  // A new stage every seventh of the tick rate: at a rate of 20 that is 2 ticks, so tick 7 shows
  // stage 3. The minimum of 1 prevents a division by zero at rates below 7.
  const uint16_t every = std::max<uint16_t>(simulation::tickrate() / 7, 1);
  // After the last stage the picture stays as it is.
  const uint16_t stage = std::min<uint16_t>(ticks / every, stagecount - 1);
  // A stage's word says how many lines to draw from the start of the list, so each stage builds on
  // the same first lines.
  const uint32_t shown = std::min<uint32_t>(pc::peek16(stages + 2 + 2 * stage), linebytes / crackline);
  const uint16_t white = driverentries().colours.logicalcolours[15 - 1];
  const bool partial = viewsettings::partialupdate();
  for (uint32_t i = 0; i < shown; ++i) {
    const pc::farptr l = lines + static_cast<int32_t>(crackline * i);
    const int16_t x1 = wrap16(pc::peek16(l)), x2 = wrap16(pc::peek16(l + 4));
    // Rows are scaled to the height of the view, columns are not: row 100 in a view of 150 rows
    // starting at 10 becomes 85.
    const int16_t y1 = wrap16(top + int32_t{wrap16(pc::peek16(l + 2))} * height / framerows);
    const int16_t y2 = wrap16(top + int32_t{wrap16(pc::peek16(l + 6))} * height / framerows);
    // The two lines in colour 0 edge the white one above and below. White is drawn last so that it
    // stays on top.
    engine::polygon::drawline(x1, wrap16(y1 - 1), x2, wrap16(y2 - 1), 0);
    engine::polygon::drawline(x1, wrap16(y1 + 1), x2, wrap16(y2 + 1), 0);
    engine::polygon::drawline(x1, y1, x2, y2, white);
    // The touched area matters only to partial updates; otherwise the result stays empty.
    if (!partial) continue;
    // Both ends are added with a row above and below, since either end may be the higher one.
    dirtyrects::extendrect(x1, wrap16(y1 - 1), changed);
    dirtyrects::extendrect(x2, wrap16(y2 + 1), changed);
    dirtyrects::extendrect(x1, wrap16(y1 + 1), changed);
    dirtyrects::extendrect(x2, wrap16(y2 - 1), changed);
  }
  return changed;
}

screenrect drawcrashband(uint16_t ticks, int16_t top, int16_t height) {
  const int32_t closing = 4 * int32_t{simulation::tickrate()};
  const int16_t bottom = wrap16(top + height);
  // The band rises from the bottom and fills the view after four times the tick rate. With 200
  // rows from 0 and a rate of 20, tick 20 covers 50 rows and starts at row 150. The minimum keeps
  // it from rising past the top.
  const int16_t bandtop = wrap16(bottom - int32_t{height} * std::min<int32_t>(ticks, closing) / closing);
  const screenrect band{0, 320, bandtop, bottom};
  if (bandtop < bottom) {
    driverentries().setclip(band.left, band.right, band.top, band.bottom);
    driverentries().clearwindow(horizon::bandcolour());
  }
  return band;
}

namespace {

constexpr uint16_t textcolour = 15, shadowcolour = 0;

uint16_t white() { return driverentries().colours.logicalcolours[textcolour - 1]; }

// A negative x centres the line, which is measured with the extra text already appended.
void text(screenrect& changed, const char* key, int16_t y, int16_t x = -1, const std::string& more = "") {
  char buffer[96];
  engine::texts::copytext(buffer, sizeof buffer, engine::texts::locatetext(self.resource, key));
  const std::string line = buffer + more;
  if (x < 0) x = engine::toolkit::centrex(line.c_str());
  const engine::toolkit::textrect r = engine::toolkit::shadowtext(line.c_str(), x, y, white(), shadowcolour);
  grow(changed, {r.left, r.right, r.top, r.bottom});
}

// The arrows are 24 by 15; each covers a fixed rectangle.
void arrow(screenrect& changed, int which, int16_t x, int16_t y) {
  if (self.arrows[which].isnull()) return;
  driverentries().putkeyedclipxy(self.arrows[which], x, y);
  grow(changed, {x, wrap16(x + 24), y, wrap16(y + 15)});
}

}  // namespace

screenrect drawmessages() {
  screenrect changed = dirtyrects::emptyrect;
  if (self.resource.isnull()) return changed;
  const viewsettings::settings& s = viewsettings::current();
  const racetimer::raceflags& f = racetimer::flags();
  const simstate& sim = simulation::state();
  const uint16_t rate = simulation::tickrate();
  // The texts need letters, which the LED font of the clock has not.
  engine::toolkit::usedefaultfont();
  if (s.demo) {
    text(changed, "dm1", 170);
    text(changed, "dm2", 182);
  }
  // Blinks: shown during the first half of each period of rate ticks, at a rate of 20 for ticks 0
  // to 9 and not for 10 to 19.
  if (f.racestate == racetimer::replaying && sim.stats.tick % rate < rate / 2) {
    char buffer[16];
    engine::texts::copytext(buffer, sizeof buffer, engine::texts::locatetext(self.resource, "rpl"));
    // Right-aligned to column 312 at 8 columns a letter: three letters start at 288.
    text(changed, "rpl", 15, wrap16(312 - 8 * static_cast<int>(std::strlen(buffer))));
  }
  if (f.racestate != racetimer::replaying && sim.clock == 0) text(changed, "pre", 90);
  const bool cockpit = s.cameraview == viewsettings::cockpit && !s.followopponent;
  // The driving hints are for the player's own cockpit only, and end as soon as the car has an
  // event.
  if (f.racestate == racetimer::driving && sim.clock != 0 && cockpit && sim.player.eventstate == 0) {
    if (sim.directionhint == 1) arrow(changed, 0, 148, 93);
    else if (sim.directionhint == 2) arrow(changed, 1, 148, 93);
    else if (sim.directionhint == 3) text(changed, "www", 93);
    if (sim.overtakingside == 1 || sim.overtakingside == 2) {
      // The arrow stands on the side in question, with the same centred text for both.
      if (sim.overtakingside == 1) arrow(changed, 0, 68, 113);
      else arrow(changed, 1, 228, 113);
      text(changed, "opp", 116);
    }
    if (player::penaltytimer() != 0) text(changed, "pen", 102, -1, " " + engine::formats::formattime(player::lastpenalty(), false));
  }
  return changed;
}

void drawoverlays(const screenrect& view) {
  const viewsettings::settings& s = viewsettings::current();
  const simstate& sim = simulation::state();
  // Following the opponent counts only if the race has one; otherwise the player's car is used.
  const bool opponent = s.followopponent && frontend::gamesetup::currentsetup().opponent != 0;
  const carstate& car = opponent ? sim.opponent : sim.player;
  screenrect& overlay = dirtyrects::workingslots()[dirtyrects::overlayslot];
  if (s.cameraview == viewsettings::cockpit) {
    // The difference is cut to 16 bits, so it stays right when the tick counter wraps: an event at
    // 65530 seen at tick 4 is 10 ticks old.
    const uint16_t since = static_cast<uint16_t>(sim.stats.tick - (opponent ? sim.stats.opponentevent : sim.stats.playerevent));
    const int16_t height = wrap16(view.bottom - view.top);
    if (car.eventstate == crashevent) grow(overlay, drawcracks(since, view.top, height));
    else if (car.eventstate == sinkevent) grow(overlay, drawcrashband(since, view.top, height));
  }
  // The race clock while it runs, in the LED font, under the roof.
  if (racetimer::flags().racestate == racetimer::driving && sim.clock != 0 && !self.font.isnull()) {
    // The clock's font is only borrowed: the font in use before is put back afterwards.
    driver::fontstate before;
    driverentries().savefont(&before);
    engine::toolkit::usefont(self.font);
    const racetimer::raceflags& f = racetimer::flags();
    // Dropped ticks are added to the input position so that the clock includes them. The sum is
    // made in 32 bits and cannot wrap at 65536.
    const std::string time = engine::formats::formattime(uint32_t{f.inputposition} + f.droppedticks, false);
    const engine::toolkit::textrect r =
        engine::toolkit::shadowtext(time.c_str(), 140, wrap16(s.dashboardtop + 2), white(), 0);
    grow(dirtyrects::workingslots()[dirtyrects::clockslot], {r.left, r.right, r.top, r.bottom});
    driverentries().restorefont(&before);
  }
  grow(overlay, drawmessages());
  // Drawing the band narrows the clip window, so the view's own is set again for whatever is drawn
  // next.
  driverentries().setclip(view.left, view.right, view.top, view.bottom);
}

}  // namespace race::messages
