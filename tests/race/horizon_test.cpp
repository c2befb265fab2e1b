// The horizon and the scenery behind the 3D view: sky when the camera looks
// down so far that the horizon is behind it, sky and ground split at the
// horizon at the coarsest detail, the ground above when upside down, a
// panorama that turns once round with the camera, tilted horizons, and a
// background that is read from its file once.
#include "engine/performance.h"
#include "race/horizon.h"

#include <filesystem>

#include "race/pipeline.h"
#include "race/viewsettings.h"
#include "tests/race/screenfixture.h"
#include "tests/support/samplegame.h"

namespace {

namespace hz = race::horizon;
namespace fm = engine::fixmath;

class Horizon : public racetest::Screen {
 protected:
  Horizon() {
    for (const char* name : {"country.XVS", "desert.XVS"})
      std::filesystem::copy_file(testsupport::gamedir() / name, work / name);
    hz::loadscenery(4, 4);
  }
  static fm::matrix3 rollpitch(int16_t roll, int16_t pitch) { return race::pipeline::makematrix(roll, pitch, 0, 1); }
  int16_t draw(int16_t roll, int16_t pitch, int16_t heading, int16_t up = 1) {
    return hz::drawhorizon(0, view, up, rollpitch(roll, pitch), roll, heading, 300);
  }
  static std::vector<uint8_t> screen() {
    std::vector<uint8_t> s;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) s.push_back(pixel(x, y));
    return s;
  }
  const race::dirtyrects::screenrect view{0, 320, 0, 200};
};

TEST_F(Horizon, LookingFarDownShowsOnlySky) {
  EXPECT_EQ(draw(0, 300, 0), 0);
  EXPECT_EQ(count(static_cast<uint8_t>(hz::skycolour())), 64000);
  engine::performance::settings().partialupdate = 1;
  EXPECT_EQ(draw(0, 300, 0), 1);
  EXPECT_EQ(race::dirtyrects::workingslots()[race::dirtyrects::horizonslot], view);
}

TEST_F(Horizon, AtTheCoarsestDetailSkyMeetsGroundAtTheHorizon) {
  engine::performance::settings().detail = 4;
  draw(0, 0, 123);
  const uint8_t sky = static_cast<uint8_t>(hz::skycolour()), ground = static_cast<uint8_t>(hz::groundcolour());
  EXPECT_EQ(count(sky) + count(ground), 64000);
  int rows = 0;
  while (rows < 200 && pixel(160, rows) == sky) ++rows;
  for (int x = 0; x < 320; x += 29) {
    EXPECT_EQ(pixel(x, rows - 1), sky);
    EXPECT_EQ(pixel(x, rows), ground);
  }
  // Upside down (pitched over by half a turn) the ground is above.
  EXPECT_EQ(draw(0, 512, 123, -1), 1);
  EXPECT_EQ(pixel(160, 0), ground);
  EXPECT_EQ(pixel(160, 199), sky);
}

TEST_F(Horizon, ThePanoramaTurnsOnceRoundWithTheCamera) {
  for (int16_t h : {0, 300, 700}) {
    draw(0, 0, h);
    const auto once = screen();
    draw(0, 0, static_cast<int16_t>(h + 1024));
    EXPECT_EQ(screen(), once) << h;
    draw(0, 0, static_cast<int16_t>(h + 512));
    EXPECT_NE(screen(), once) << h;
  }
}

TEST_F(Horizon, TiltedHorizons) {
  const uint8_t sky = static_cast<uint8_t>(hz::skycolour()), ground = static_cast<uint8_t>(hz::groundcolour());
  // A slight tilt: the backdrop in strips, higher on one side than the other.
  EXPECT_EQ(draw(12, 0, 0), 0);
  int left = 0, right = 0;
  while (pixel(0, left) != ground) ++left;
  while (pixel(319, right) != ground) ++right;
  EXPECT_NE(left, right);
  // A steep one: two polygons of sky and ground over the whole view.
  EXPECT_EQ(draw(200, 0, 0), 1);
  EXPECT_EQ(count(sky) + count(ground), 64000);
  EXPECT_GT(count(sky), 0);
  EXPECT_GT(count(ground), 0);
}

TEST_F(Horizon, ABackgroundIsReadFromItsFileOnce) {
  std::filesystem::remove(work / "country.XVS");
  hz::loadscenery(4, 4);  // still loaded: not read again
  EXPECT_TRUE(hz::sceneryloaded());
  // A background byte of another tool above 4 shows the country.
  hz::loadscenery(200, 200);
  EXPECT_TRUE(hz::sceneryloaded());
  hz::loadscenery(0, 0);
  EXPECT_TRUE(hz::sceneryloaded());
}

}  // namespace
