/*
 * Times three loads on the visible screen and turns the times into performance settings. Each
 * elapsedticks call closes one load and starts the next, so a call added between them would spoil
 * a time.
 */
#include "frontend/speedtest.h"

#include "drivers/mcga/driver.h"
#include "engine/display.h"
#include "engine/toolkit.h"
#include "race/dirtyrects.h"

using engine::display::driverentries;

namespace frontend::speedtest {
namespace {

constexpr int rounds = 15;
constexpr int16_t growthpoints = 400;
constexpr int moregrowthcount = 146 * 255;


}  // namespace

timings measure() {
  driverentries().drawvisible();
  driverentries().setclip(0, 320, 0, 120);
  // The result is dropped; the call only starts the count for the clears.
  engine::toolkit::elapsedticks();
  for (int i = 0; i < rounds; ++i) driverentries().clearwindow(0);
  timings t{};
  t.clears = engine::toolkit::elapsedticks();

  driverentries().setclip(0, 320, 0, 60);
  race::dirtyrects::screenrect r{};
  for (int i = 0; i < rounds; ++i) {
    r = {0, 0, 0, 0};
    for (int16_t j = 0; j < growthpoints; ++j) race::dirtyrects::extendrect(j, j, r);
    driverentries().clearwindow(0);
  }
  t.growths = engine::toolkit::elapsedticks();

  for (int i = 0; i < moregrowthcount; ++i)
    race::dirtyrects::extendrect(static_cast<int16_t>(i % growthpoints), static_cast<int16_t>(i % growthpoints), r);
  t.moregrowths = engine::toolkit::elapsedticks();
  // The screens that follow draw on the whole screen.
  driverentries().setclip(0, 320, 0, 200);
  return t;
}

void choosesettings(const timings& t, performancesettings& s) {
  // Set first, because the detail choice below reads it.
  s.partialupdatesetting = t.growths <= t.clears ? 1 : 0;
  s.tickratesetting = t.moregrowths < 75 ? 20 : 10;
  // A time of 60 gives 20 ticks a second and detail 2; 80 gives 10 ticks and detail 3; 120 gives
  // detail 4 with partial update and 3 without.
  if (t.moregrowths < 35) s.detail = 0;
  else if (t.moregrowths < 55) s.detail = 1;
  else if (t.moregrowths < 75) s.detail = 2;
  else if (t.moregrowths >= 100 && s.partialupdatesetting == 1) s.detail = 4;
  else s.detail = 3;
  s.tickrate = s.tickratesetting;
  s.partialupdate = s.partialupdatesetting;
}

void speedtest() { choosesettings(measure(), engine::performance::settings()); }

}  // namespace frontend::speedtest
