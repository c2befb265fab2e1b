// The dashboard of a made-up car whose pictures are plain blocks of one
// colour each, so that what the screen shows says which picture is there:
// the wheel frame that follows the steering, the marker on its rim, the gear
// box only while the gear changes, the digits and needles, and the view's
// layout from the roof and the overlay.
#include "race/dashboard.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "drivers/mcga/mcga.h"
#include "frontend/gamesetup.h"
#include "race/cardata.h"
#include "race/simulation.h"
#include "race/viewsettings.h"
#include "tests/support/gamefolder.h"
#include "tests/support/mcgafixture.h"
#include "tests/support/shapebundle.h"

namespace {

using bytes = std::vector<uint8_t>;
namespace db = race::dashboard;

// Colours of the pictures.
constexpr uint8_t leftwheel = 1, straightwheel = 2, rightwheel = 3, panel = 4, box = 5, dash = 6, roof = 7,
                  knob = 9, marker = 10, digit0 = 40, overlay = 50;
// Where they are: the wheel 100 by 50 at (20, 150), the panel 40 by 20 at
// (50, 160) inside it, the gear box 30 by 30 at (150, 160).
constexpr int panelx = 50, panely = 160;

testsupport::shapeentry block(const char* name, uint16_t w, uint16_t h, uint8_t colour, int16_t x = 0, int16_t y = 0,
                              int16_t hotx = 0, int16_t hoty = 0) {
  return {name, driver::shape{w, h, hotx, hoty, x, y, {}}, bytes(size_t{w} * h, colour)};
}

class Dashboard : public filestest::GameFolder {
 protected:
  Dashboard() {
    coretest::queuekey();
    mcga::select();
    mcga::initvideo();
    race::cardata& d = race::car(race::playercar);
    d = {};
    for (int i = 0; i < 31; ++i) d.steeringmarkers[2 * i] = static_cast<uint8_t>(62 + 2 * i), d.steeringmarkers[2 * i + 1] = 152;
    d.speedopivotx = 10, d.speedopivoty = 10, d.speedolength = 100;
    d.revpivotx = 30, d.revpivoty = 15, d.revlength = 60;
    for (int i = 0; i < 104; ++i) d.speedoneedle[2 * i] = 10, d.speedoneedle[2 * i + 1] = 2;
    for (int i = 0; i < 128; ++i) d.revneedle[2 * i] = 35, d.revneedle[2 * i + 1] = 2;
    race::simulation::state().player = {};
    race::viewsettings::current() = {};
  }
  ~Dashboard() override {
    db::dashboard(db::release);
    driver::current = nullptr;
  }

  // The car's two picture files; the roof and the overlay when asked for.
  // Released picture files come back from memory by their name, so each
  // set of pictures is another car.
  void writepictures(const std::string& id, bool withroof, bool withoverlay, bool digits) {
    std::vector<testsupport::shapeentry> a = {
        block("whl1", 100, 50, leftwheel, 20, 150), block("whl2", 100, 50, straightwheel, 20, 150),
        block("whl3", 100, 50, rightwheel, 20, 150), block("ins2", 40, 20, panel, panelx, panely),
        block("gbox", 30, 30, box, 150, 160),        block("ins1", 4, 4, leftwheel, 0, 0),
        block("inm1", 4, 4, 0, 0, 0),                block("ins3", 4, 4, rightwheel, 36, 0),
        block("inm3", 4, 4, 0, 36, 0),               block("dash", 320, 50, dash, 0, 150)};
    if (withroof) a.push_back(block("roof", 320, 12, roof, 0, 0));
    if (withoverlay) a.push_back(block("dast", 320, 6, overlay, 0, 144)), a.push_back(block("dasm", 320, 6, 0, 0, 144));
    std::vector<testsupport::shapeentry> b = {block("gnob", 4, 4, knob, 0, 0, 2, 2), block("gnab", 4, 4, 0, 0, 0, 2, 2),
                                              block("dot ", 3, 3, marker, 0, 0, 1, 1), block("dota", 3, 3, 0, 0, 0, 1, 1),
                                              block("dot1", 3, 3, 0), block("dot2", 3, 3, 0)};
    if (digits)
      for (int i = 0; i < 10; ++i)
        b.push_back(block(("dig" + std::to_string(i)).c_str(), 6, 8, static_cast<uint8_t>(digit0 + i)));
    std::string upper = id;
    for (char& c : upper) c = static_cast<char>(std::toupper(c));
    std::memcpy(frontend::gamesetup::currentsetup().playercar, upper.data(), 4);
    put("qxda" + id + ".VSH", testsupport::bundlebytes(a));
    put("qxdb" + id + ".VSH", testsupport::bundlebytes(b));
  }

  // Loaded and drawn whole, as after a change of layout.
  void start(bool withroof = true, bool withoverlay = false, bool digits = false, const std::string& id = "test") {
    writepictures(id, withroof, withoverlay, digits);
    db::dashboard(db::load);
    clip();
    db::dashboard(db::fulldraw);
  }
  // The race loop clips to the dashboard for the updates.
  static void clip() { driver::current->setclip(0, 320, db::currentlayout().viewbottom, 200); }
  static void update() {
    clip();
    db::dashboard(db::update);
  }
  static uint8_t pixel(int x, int y) { return mcgatest::capture().at(x, y); }
  static race::carstate& player() { return race::simulation::state().player; }
};

TEST_F(Dashboard, TheWheelTurnsPastEleven8thsAndTheMarkerFollows) {
  start();
  struct turn {
    int16_t steering;
    uint8_t wheel;
    int markerx;  // the marker pair |c|, mirrored about the first for c < 0
  };
  const turn turns[] = {{0, straightwheel, 62},  {87, straightwheel, 82}, {-87, straightwheel, 42},
                        {88, rightwheel, 84},    {-88, leftwheel, 40},    {240, rightwheel, 122},
                        {-240, leftwheel, 2},    {7, straightwheel, 62},  {32000, rightwheel, 122}};
  int lastx = -1;
  for (const turn& t : turns) {
    player().steering = t.steering;
    update();
    EXPECT_EQ(pixel(22, 198), t.wheel) << t.steering;
    EXPECT_EQ(pixel(t.markerx, 152), marker) << t.steering;
    // Where the marker was, what it covered shows again.
    if (lastx >= 0 && lastx != t.markerx) {
      EXPECT_NE(pixel(lastx, 152), marker) << t.steering;
    }
    lastx = t.markerx;
  }
}

TEST_F(Dashboard, TheGearBoxShowsOnlyWhileTheGearChanges) {
  start();
  struct step {
    uint8_t shifting, timer;
    int16_t knobx, knoby;
    bool shown;
  };
  const step steps[] = {{0, 0, 160, 170, false}, {1, 0, 160, 170, true}, {1, 0, 170, 180, true},
                        {0, 4, 170, 180, true},  {0, 0, 170, 180, false}, {0, 2, 160, 170, true},
                        {0, 0, 160, 170, false}};
  int i = 0;
  for (const step& s : steps) {
    player().shifting = s.shifting, player().gearchangetimer = s.timer;
    player().knobx = s.knobx, player().knoby = s.knoby;
    update();
    EXPECT_EQ(pixel(152, 162), s.shown ? box : dash) << "step " << i;
    EXPECT_EQ(pixel(s.knobx, s.knoby), s.shown ? knob : dash) << "step " << i;
    // A knob that moved leaves the box behind it.
    const int other = s.knobx == 160 ? 170 : 160;
    EXPECT_EQ(pixel(other, other + 10), s.shown ? box : dash) << "step " << i;
    ++i;
  }
}

TEST_F(Dashboard, TheRoofAndTheOverlayLayTheViewOut) {
  struct look {
    bool roof, overlay;
    int16_t viewtop, overlaytop;
    const char* id;
  };
  for (const look l : {look{true, false, 12, 0, "roof"}, look{false, false, 0, 0, "open"}, look{true, true, 12, 144, "over"}}) {
    start(l.roof, l.overlay, false, l.id);
    const db::layout& d = db::currentlayout();
    EXPECT_EQ(d.viewtop, l.viewtop);
    EXPECT_EQ(d.viewbottom, 150);
    EXPECT_EQ(d.overlaytop, l.overlaytop);
    EXPECT_EQ(d.overlay.isnull(), !l.overlay);
    // The caller clipped to the dashboard; the roof is drawn all the same.
    EXPECT_EQ(pixel(5, 5), l.roof ? roof : 0);
    EXPECT_EQ(pixel(5, 160), dash);
    db::dashboard(db::release);
    driver::current->setclip(0, 320, 0, 200);
    driver::current->clearwindow(0);
  }
}

TEST_F(Dashboard, DigitalSpeedometerShowsThreeDigits) {
  race::cardata& d = race::car(race::playercar);
  d.speedopivoty = 0;
  const uint8_t places[6] = {4, 4, 14, 4, 24, 4};  // the first three pairs place the digits
  std::memcpy(d.speedoneedle, places, sizeof places);
  start(true, false, true);
  struct reading {
    uint16_t drivespeed;
    int hundreds, tens, units;  // -1: no digit
  };
  const reading readings[] = {{25600, 1, 0, 0}, {25599, -1, 9, 9}, {0, -1, 0, 0}, {51200 + 256 * 34, 2, 3, 4}, {65535, 2, 5, 5}};
  // The digits are ORed onto the panel.
  for (const reading& r : readings) {
    player().drivespeed = r.drivespeed;
    update();
    const int shown[3] = {r.hundreds, r.tens, r.units};
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(pixel(panelx + places[2 * k] + 2, panely + 6), shown[k] < 0 ? panel : panel | (digit0 + shown[k]))
          << r.drivespeed << " digit " << k;
  }
}

// The needle tables' lengths come from the car's file: a length past the
// table's pairs ends at its last pair, an empty table at its first.
TEST_F(Dashboard, NeedlesStopAtTheEndOfTheirTables) {
  race::cardata& d = race::car(race::playercar);
  d.revlength = 1000;
  d.revneedle[2 * 127] = 38, d.revneedle[2 * 127 + 1] = 18;
  d.speedolength = 0;
  d.speedoneedle[2] = 2, d.speedoneedle[3] = 18;
  start();
  player().enginespeed = 65535;
  player().drivespeed = 65535;
  update();
  EXPECT_NE(pixel(panelx + 38, panely + 18), panel);
  EXPECT_NE(pixel(panelx + 10, panely + 2), panel);
  EXPECT_EQ(pixel(panelx + 2, panely + 18), panel);
  // At rest the rev needle points at its first pair.
  player().enginespeed = 0;
  update();
  EXPECT_EQ(pixel(panelx + 38, panely + 18), panel);
  EXPECT_NE(pixel(panelx + 35, panely + 2), panel);
}

}  // namespace
