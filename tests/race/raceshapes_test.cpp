// The race's shapes from the sample game: the track pieces only when memory
// allows, an opponent in the player's own car on a copy of its file, and the
// wheels turned and sprung from what was loaded, and put back afterwards.
#include "race/raceshapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <cstring>
#include <vector>

#include "engine/fixmath.h"
#include "engine/memory.h"
#include "platform/machine.h"
#include "tests/support/fatalerror.h"
#include "tests/support/machinestage.h"
#include "tests/support/samplegame.h"

namespace {

namespace rs = race::raceshapes;
using engine::fixmath::vector3;

class Shapes : public testsupport::MachineStage {
 protected:
  Shapes() : MachineStage("race") {}
  void SetUp() override {
    bootmachine("", testsupport::gamedir());
    coretest::queuekey();
    engine::memory::initmemory();
  }
  void TearDown() override {
    rs::freecarshapes();
    rs::freetrackshapes();
    finish();
  }
  static std::vector<vector3> wheels(int which) {
    const auto& r = rs::carshape(which, rs::carmiddle);
    std::vector<vector3> v(24);
    pc::read(r.vertices + 6 * 8, v.data(), 6 * 24);
    return v;
  }
};

TEST_F(Shapes, TrackShapesNeedTheirMemory) {
  const uint32_t free = engine::memory::largestfreebytes();
  const pc::farptr filler = engine::memory::reservebytes("FILLER", free - rs::trackshapebytes + 16);
  EXPECT_EQ(rs::loadtrackshapes(), 1);
  EXPECT_FALSE(rs::trackshapesloaded());
  engine::memory::freememory(filler);
  EXPECT_EQ(rs::loadtrackshapes(), 0);
  ASSERT_TRUE(rs::trackshapesloaded());
  for (int i = 0; i < race::piecetable::trackshapecount; ++i)
    EXPECT_GT(rs::trackshape(i).primitivecount, 0) << race::piecetable::trackshapenames[i];
}

TEST_F(Shapes, TheSameCarTwiceIsLoadedOnceAndCopied) {
  rs::loadcarshapes("COUN", "COUN");
  ASSERT_TRUE(rs::carloaded(1));
  const auto& player = rs::carshape(0, rs::carmiddle);
  const auto& opponent = rs::carshape(1, rs::carmiddle);
  EXPECT_NE(pc::linear(player.vertices), pc::linear(opponent.vertices));
  EXPECT_EQ(wheels(0).size(), wheels(1).size());
  bool copied = false;
  for (int i = engine::memory::firstblockslot; i <= engine::memory::lastblockslot; ++i)
    copied |= std::string(engine::memory::slot(i).name) == "car2";
  EXPECT_TRUE(copied);
  rs::freecarshapes();
  rs::loadcarshapes("COUN", "\xff");
  EXPECT_FALSE(rs::carloaded(1));
}

TEST_F(Shapes, WheelsTurnAndSpringFromHowTheyWereLoaded) {
  rs::loadcarshapes("COUN", "BULL");
  const std::vector<vector3> loaded = wheels(0);
  const int16_t rest[4] = {};
  rs::animatecarwheels(0, 0, rest);
  EXPECT_EQ(0, std::memcmp(wheels(0).data(), loaded.data(), 6 * 24)) << "steering 0 after loading";
  // Turned: each front wheel turns about its centre and keeps its size.
  rs::animatecarwheels(0, 200, rest);
  const std::vector<vector3> turned = wheels(0);
  for (int w = 0; w < 2; ++w) {
    auto width = [&](const std::vector<vector3>& v) {
      return std::hypot(v[6 * w].x - v[6 * w + 3].x, v[6 * w].z - v[6 * w + 3].z);
    };
    EXPECT_NEAR(width(turned), width(loaded), 1.5);
    EXPECT_NE(turned[6 * w].z, loaded[6 * w].z);
  }
  for (int i = 12; i < 24; ++i) EXPECT_EQ(turned[i].x, loaded[i].x) << "a rear wheel never turns";
  // Springs: the size over 64, the sign kept; a repeated step changes nothing.
  const int16_t springs[4] = {130, -130, 63, -63};
  rs::animatecarwheels(0, 200, springs);
  const std::vector<vector3> sprung = wheels(0);
  const int16_t steps[4] = {2, -2, 0, 0};
  for (int i = 0; i < 24; ++i) EXPECT_EQ(sprung[i].y, loaded[i].y - steps[i / 6]) << i;
  // Freeing puts the wheels back: the cached file is as it was loaded.
  rs::freecarshapes();
  rs::loadcarshapes("COUN", "BULL");
  EXPECT_EQ(0, std::memcmp(wheels(0).data(), loaded.data(), 6 * 24));
}

}  // namespace
