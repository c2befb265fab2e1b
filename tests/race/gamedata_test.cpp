// The sample game's car resources and ground surfaces as the race loads them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "race/cardata.h"
#include "race/simulation.h"
#include "tests/race/trackfixture.h"
#include "tests/support/samplegame.h"

namespace {

using tracktest::TrackFixture;
using vec = engine::fixmath::vector3;

class GameData : public TrackFixture {
 protected:
  // A file of the sample game folder in a block of its own.
  pc::farptr load(const std::string& name) {
    std::filesystem::path path = testsupport::gamedir() / name;
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    EXPECT_FALSE(bytes.empty()) << path;
    pc::farptr block = engine::memory::reservebytes(name.c_str(), static_cast<uint32_t>(bytes.size()));
    pc::write(block, bytes.data(), static_cast<uint32_t>(bytes.size()));
    return block;
  }
  void SetUp() override {
    TrackFixture::SetUp();
    drag[0] = engine::memory::reservebytes("drag0", 128);
    drag[1] = engine::memory::reservebytes("drag1", 128);
    race::setdragtables(drag[0], drag[1]);
  }
  pc::farptr drag[2];
};

TEST_F(GameData, LoadCarSimCopiesTheDataBuildsTheDragTableAndTakesTheName) {
  race::loadcarsim(load("carcoun.res"), race::playercar);
  race::loadcarsim(load("carflea.res"), race::opponentcar);
  const race::cardata& player = race::car(race::playercar);
  const race::cardata& opponent = race::car(race::opponentcar);
  EXPECT_EQ(player.gears, 5);
  EXPECT_EQ(player.idlespeed, 800);
  EXPECT_EQ(player.launchtorque, 70);
  EXPECT_EQ(player.eyeheight, 44);
  EXPECT_EQ(opponent.gears, 5);
  EXPECT_EQ(opponent.massdivisor, 30);
  EXPECT_EQ(player.dragtable, drag[0]);
  EXPECT_EQ(opponent.dragtable, drag[1]);
  for (int i : {0, 1, 23, 63}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pc::peek16(drag[0] + 2 * i), static_cast<uint16_t>((52 * i * i) >> 9));
    EXPECT_EQ(pc::peek16(drag[1] + 2 * i), static_cast<uint16_t>((70 * i * i) >> 9));
  }
  EXPECT_STREQ(race::playercarname(), "Courier Nine");
  EXPECT_STREQ(race::opponentshortname(), "Flea");
}

TEST_F(GameData, TheSameCarTwiceGivesTwoIndependentCopies) {
  pc::farptr resource = load("carbull.res");
  race::loadcarsim(resource, race::playercar);
  race::loadcarsim(resource, race::opponentcar);
  race::car(race::opponentcar).gears = 1;
  EXPECT_EQ(race::car(race::playercar).gears, 6);
  EXPECT_NE(race::car(race::playercar).dragtable, race::car(race::opponentcar).dragtable);
}

TEST_F(GameData, EveryCarStaysInsideItsTables) {
  for (const char* name : {"carcoun.res", "carflea.res", "carbull.res", "carmule.res"}) {
    SCOPED_TRACE(name);
    race::loadcarsim(load(name), race::playercar);
    const race::cardata& d = race::car(race::playercar);
    EXPECT_GE(d.gears, 1);
    EXPECT_LE(d.gears, 6);
    EXPECT_LT(d.idlespeed, d.downshiftspeed);
    EXPECT_LT(d.downshiftspeed, d.upshiftspeed);
    EXPECT_LT(d.upshiftspeed, d.maxspeed);
    EXPECT_LT(d.maxspeed / 128, 105);                     // the torque table
    EXPECT_GT(d.revlength, d.maxspeed / 128);             // the rev counter's entries
    EXPECT_LE(d.revlength, 128);
    // The speedometer's needle reaches the car's top speed, the highest
    // engine speed in the top gear; a digital one has no table.
    if (d.speedopivoty != 0) {
      EXPECT_GT(d.speedolength, uint32_t{d.maxspeed} * 65536 / d.ratio[d.gears] / 640);
      EXPECT_LE(d.speedolength, 104);
    }
    for (int g = 1; g < d.gears; ++g) EXPECT_GT(d.ratio[g], d.ratio[g + 1]);
  }
}

TEST_F(GameData, InitCarStandsTheCarOnThePoint) {
  race::loadcarsim(load("carcoun.res"), race::playercar);
  race::carstate& c = race::simulation::state().player;
  std::memset(&c, 0xAA, sizeof c);
  race::initcar(c, race::car(race::playercar), 1, 64 * 1000, 64 * 450, 64 * 2000, 256);
  // Packed fields are read by value.
  EXPECT_EQ(int32_t{c.y}, 64 * 458);  // 8 world units above a plateau
  EXPECT_EQ(int32_t{c.previousy}, 64 * 450);
  EXPECT_EQ(int16_t{c.yaw}, 256);
  EXPECT_EQ(uint8_t{c.gear}, 1);
  EXPECT_EQ(uint16_t{c.engagedratio}, 34000);
  EXPECT_EQ(uint16_t{c.torquemultiplier}, 34000 >> 8);
  EXPECT_EQ(int16_t{c.gripavailable}, 1000);
  EXPECT_EQ(int16_t{c.wheelpoints[3].y}, 450);
  EXPECT_EQ(int16_t{c.roofpoints[0].z}, 2000);
  // The byte layout: fields where other modules and snapshots expect them.
  const uint8_t* raw = reinterpret_cast<const uint8_t*>(&c);
  EXPECT_EQ(raw[34] | raw[35] << 8, 800);  // engine speed
  EXPECT_EQ(raw[38] | raw[39] << 8, 800);  // the third engine-speed word
  EXPECT_EQ(raw[52] | raw[53] << 8, 146);  // gear-knob x of gear 1
  EXPECT_EQ(raw[56] | raw[57] << 8, 160);  // gear-knob y
  for (int wheel = 0; wheel < 4; ++wheel) EXPECT_EQ(raw[194 + wheel], 1);  // surface kinds
  EXPECT_EQ(raw[190], 1);  // gear
  EXPECT_EQ(raw[191], 2);  // front contact
  EXPECT_EQ(raw[193], 4);  // contact
  EXPECT_EQ(raw[204], 1);  // automatic gearbox
  EXPECT_EQ(raw[207], 1);  // flags: engine running
  EXPECT_EQ(raw[184], 0);  // spare bytes cleared
}

// The plane records agree with the ground: each surface meets its
// neighbours at the heights the geometry gives.
TEST_F(GameData, SurfacePlanesMeetTheGroundAroundThem) {
  race::ground::loadsurfaces(load("game.res"));
  struct meeting {
    const char* what;
    uint8_t code, terrain;
    int16_t dx, dz, y;  // from the cell centre
  };
  const meeting cases[] = {
      {"slope foot", 0, 7, 0, -511, 0},       {"slope top", 0, 7, 0, 511, 450},
      {"turned slope top", 0, 8, -511, 0, 450}, {"turned slope foot", 0, 10, -511, 0, 0},
      {"corner slope top", 0, 11, -511, 511, 448}, {"inner corner foot", 0, 15, 511, -511, 0},
      {"ramp foot", 38, 0, 0, -511, 0},      {"ramp top", 38, 0, 0, 511, 450},
      {"elevated deck", 34, 0, 0, 0, 450},   {"water road deck", 109, 1, 0, 0, 16},
      {"tunnel roof", 66, 0, 0, 0, 170},
  };
  for (const meeting& m : cases) {
    SCOPED_TRACE(m.what);
    pc::fill(track, 0, 1802);
    piece(10, 10, m.code);
    terrain(10, 10, m.terrain);
    vec p{static_cast<int16_t>(10 * 1024 + 512 + m.dx), m.y, static_cast<int16_t>(19 * 1024 + 512 + m.dz)};
    vec before = p;
    if (m.code == 66) before.y = 170;
    const race::ground::groundresult& g = race::ground::groundquery(p, before);
    EXPECT_GE(g.planeindex, 4);
    int16_t h = race::ground::heightabovesurface(g.planeindex, p.x, p.y, p.z);
    EXPECT_LE(std::abs(h), 4) << "plane " << g.planeindex << " height " << h;
  }
}

}  // namespace
