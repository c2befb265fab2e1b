/*
 * Checks the drivetrain in two layers: the step, force and speed arithmetic on literal values,
 * then whole ticks of updatedrivetrain and updategrip on a car built by a fixture. In a drivetrain
 * tick the control bits move gear and knob, torque and ratio give a force, and drag and brake act
 * on the drive speed, which the road speed follows. The grip tests cover how steering becomes an
 * offset, a slide or a spin. The tick rate is shared by all of them, so both fixtures set it in
 * their set-up.
 */
#include "race/drivetrain.h"

#include <gtest/gtest.h>

#include <iterator>

#include "engine/random.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "frontend/gamesetup.h"
#include "race/ground.h"
#include "race/simulation.h"

namespace {

using namespace race::drivetrain;

// The row is the top four bits of the road speed, so both ends of each band of 4096 are tried:
// 8192 and 12287 both use row 2 and give 6 at 20 ticks a second.
TEST(SteeringTable, RowsByRoadSpeedAndRate) {
  const int16_t at20[16] = {8, 7, 6, 5, 4, 4, 3, 3, 2, 2, 2, 1, 1, 1, 1, 1};
  const int16_t at10[16] = {16, 14, 12, 10, 8, 8, 6, 6, 4, 4, 4, 2, 2, 1, 1, 1};
  for (int row = 0; row < 16; ++row) {
    for (uint16_t speed : {uint16_t(row * 4096), uint16_t(row * 4096 + 4095)}) {
      EXPECT_EQ(steeringstep(20, speed), at20[row]) << speed;
      EXPECT_EQ(steeringstep(10, speed), at10[row]) << speed;
      EXPECT_EQ(steertablestep(20, speed, 0), 0);
      EXPECT_EQ(steertablestep(20, speed, steerright), at20[row]);
      EXPECT_EQ(steertablestep(20, speed, steerleft), -at20[row]);
      EXPECT_EQ(steertablestep(10, speed, steerright | steerleft), 0);
    }
  }
}

struct steercase {
  const char* what;
  int16_t angle;
  uint8_t bits;
  uint16_t roadspeed;
  uint16_t rate;
  int16_t expected;
};

// The table's step is scaled by what the wheel is doing. At speed 8192 and rate 20 it is 6:
// further out goes 100 + 6, back goes 100 - 4 * 6 = 76, and let go goes 100 - 2 * 6 = 88. The
// result is held within 240 either side, and centring stops at 0.
TEST(SteeringWheel, OneTick) {
  const steercase cases[] = {
      {"right from centre", 0, steerright, 0, 20, 8},
      {"left from centre at 10", 0, steerleft, 0, 10, -16},
      {"further right", 100, steerright, 8192, 20, 106},
      {"back from right is four times", 100, steerleft, 8192, 20, 76},
      {"back from left is four times", -100, steerright, 0, 10, -36},
      {"angle 1 steers at the plain step", 1, steerleft, 0, 20, -7},
      {"held at the limit", 238, steerright, 0, 20, 240},
      {"held at the left limit", -236, steerleft, 0, 10, -240},
      {"let go at speed centres by twice the step", 100, 0, 8192, 20, 88},
      {"both keys centre like none", -100, 3, 8192, 20, -88},
      {"let go near centre snaps to it", 10, 0, 8192, 20, 0},
      {"centring does not pass the centre", 5, 0, 4096, 10, 0},
      {"let go at standstill stays", 100, 0, 0, 20, 100},
      {"small angle at standstill is dropped", 7, 0, 0, 20, 0},
      {"small angle kept while steering", 2, steerright, 61440, 20, 3},
  };
  for (const auto& c : cases)
    EXPECT_EQ(steerangle(c.angle, c.bits, c.roadspeed, c.rate), c.expected) << c.what;
}

// The answer is a control bit, 0x04 for right and 0x08 for left, or 0 when the next step would
// overshoot. From 100 the fourfold step leads to 68, which is still above 50 but already below 80.
TEST(AnalogSteering, StepsTowardsTheTargetWithoutPassingIt) {
  struct {
    int16_t s, t;
    uint16_t speed, rate;
    uint8_t bit;
  } cases[] = {
      {0, 20, 0, 20, 0x04},    // step 8 fits
      {0, 7, 0, 20, 0},        // step 8 would pass 7
      {0, -16, 0, 10, 0x08},   // exactly reaches
      {100, 50, 0, 20, 0x08},  // back towards centre: 32 fits
      {100, 80, 0, 20, 0},     // 32 would pass 80
      {-1, -10, 0, 20, 0x08},  // -1 counts as centred: plain step
      {30, 30, 0, 20, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(steerbittowards(c.s, c.t, c.speed, c.rate), c.bit) << c.s << " to " << c.t;
}

// The cap of 62720 acts on starting speeds from 32768 up. There a sum that wraps counts as too
// fast: 65000 + 1000 is 464 in 16 bits and still gives 62720. A force that would take the speed
// below 0 leaves it at 0.
TEST(DriveSpeed, AddsForceWithinItsRange) {
  struct {
    uint16_t speed;
    int16_t force;
    uint16_t expected;
  } cases[] = {
      {1000, 500, 1500},
      {1000, -1000, 0},
      {1000, -1001, 0},
      {32767, 32767, 65534},  // below 32768 the sum is taken as it is
      {40000, 20000, 60000},
      {60000, 5000, 62720},   // above the top speed
      {62720, 0, 62720},
      {65000, 1000, 62720},   // wrapped past 65535
      {50000, -20000, 30000},
  };
  for (const auto& c : cases) EXPECT_EQ(adddrivespeed(c.speed, c.force), c.expected) << c.speed << "+" << c.force;
}

TEST(DriveForce, DividesByMassAsUnsigned32Bits) {
  EXPECT_EQ(forcebymass(400, 100), 50);  // 10000 / 100 >> 1
  EXPECT_EQ(forcebymass(0, 100), 0);
  // -250 as 2^32 - 250 over 100: 42949670, low word 23590, halved.
  EXPECT_EQ(forcebymass(-10, 100), 11795);
  // Only the low word of the quotient counts, and it shifts arithmetically.
  EXPECT_EQ(forcebymass(2622, 1), 7);       // 65550: low word 14
  EXPECT_EQ(forcebymass(2000, 1), -7768);   // 50000 reads -15536
  EXPECT_EQ(forcebymass(100, 0), 0);
}

// The figures fit force - force * cut / 200, where cut is half of 200 less the speed byte: byte
// 100 gives cut 50 and takes 100 off 400. At byte 201 the cut reads 255 and takes off 510.
TEST(DriveForce, OpponentSpeedByteCutsTheForce) {
  pc::scopedmachine machine;
  // Needed for the last case, whose quotient 32000 * 255 / 200 = 40800 does not fit a signed word;
  // the trap turns that fault into a quotient of 0.
  engine::random::installdividetrap();
  EXPECT_EQ(opponentforce(400, 200), 400);
  EXPECT_EQ(opponentforce(400, 100), 300);
  EXPECT_EQ(opponentforce(-400, 100), -300);
  EXPECT_EQ(opponentforce(32000, 0), 16000);
  // Above 200 the cut wraps to a byte of 255: more than the whole force.
  EXPECT_EQ(opponentforce(400, 201), -110);
  // A cut too large for a word is a divide fault: quotient 0, no cut.
  EXPECT_EQ(opponentforce(32000, 201), 32000);
}

}  // namespace

namespace {

using race::carstate;
using race::cardata;

// A four-gear car at rest in first gear, on all four wheels, with a drag
// table in memory.
struct drivetrainfixture : ::testing::Test {
  pc::scopedmachine machine;
  cardata data{};
  carstate car{};
  static constexpr pc::farptr dragtable{0x5000, 0};

  void SetUp() override {
    // The rate is kept outside the fixture, and one test leaves it at 10, so it has to be set
    // again before every test.
    race::simulation::setratevalues(20);
    race::simulation::state() = {};
    data.gears = 4;
    data.massdivisor = 100;
    data.brakeforce = 300;
    data.idlespeed = 800;
    data.downshiftspeed = 2000;
    data.upshiftspeed = 6000;
    data.maxspeed = 7000;
    const uint16_t ratios[7] = {0, 40000, 28000, 20000, 15000, 0, 0};
    const int16_t knobs[7][2] = {{10, 20}, {0, 0}, {0, 40}, {20, 0}, {20, 40}, {0, 0}, {0, 0}};
    for (int g = 0; g < 7; ++g) {
      data.ratio[g] = ratios[g];
      data.knob[g][0] = knobs[g][0];
      data.knob[g][1] = knobs[g][1];
    }
    data.launchtorque = 60;
    for (auto& t : data.torque) t = 100;
    data.dragtable = dragtable;
    // Entry i holds 4 * i and is picked by speed >> 10, so a speed of 5000 reads entry 4 and a
    // drag of 16.
    for (int i = 0; i < race::dragtableentries; ++i) pc::poke16(dragtable + 2 * i, static_cast<uint16_t>(i * 4));
    car.gear = 1;
    car.engagedratio = ratios[1];
    car.torquemultiplier = ratios[1] >> 8;
    car.knobx = car.knobtargetx = 0;
    car.knoby = car.knobtargety = 0;
    car.enginespeed = car.previousenginespeed = 800;
    car.frontcontact = car.rearcontact = 2;
    car.contact = 4;
    for (auto& s : car.wheelsurface) s = 1;
  }
  void step(uint8_t control, uint8_t computer = 0) { race::drivetrain::updatedrivetrain(control, computer, &car, &data); }
};

TEST_F(drivetrainfixture, AutomaticShiftsOnlyWithRearWheelsDownAndTheKnobAtRest) {
  car.automatic = 1;
  car.enginespeed = 6500;
  car.rearcontact = 0;
  step(0);
  EXPECT_EQ(+car.gear, 1) << "rear wheels in the air";
  car.rearcontact = 2;
  car.enginespeed = 6500;
  step(0);
  EXPECT_EQ(+car.gear, 2);
  EXPECT_EQ(+car.shifting, 1);
  EXPECT_EQ(+car.gearchangetimer, 30);
  EXPECT_EQ(+car.knobtargety, 40);
  car.enginespeed = 6500;
  step(0);
  EXPECT_EQ(+car.gear, 2) << "knob still travels";
}

TEST_F(drivetrainfixture, ManualShiftRequests) {
  step(0x30);
  EXPECT_EQ(+car.gear, 2) << "up and down together shift up";
  step(0x10);
  EXPECT_EQ(+car.gear, 2) << "a request during a shift is ignored";
  // Puts gear, ratio and knob back by hand but leaves car.shifting at 1; the next step finds the
  // knob at its target and clears it.
  drivetrainfixture::SetUp();
  step(0x20);
  EXPECT_EQ(+car.gear, 1) << "no shift below first";
  EXPECT_EQ(+car.shifting, 0);
  car.gear = 4;
  step(0x10);
  EXPECT_EQ(+car.gear, 4) << "no shift above the highest gear";
}

TEST_F(drivetrainfixture, KnobTravelsThroughNeutralAndEngagesTheNewRatio) {
  car.gear = 2;  // knob at (0, 40), neutral row y 20
  car.knobx = car.knobtargetx = 0;
  car.knoby = car.knobtargety = 40;
  step(0x10);  // to third: (20, 0)
  // The knob moves 6 a tick along one axis at a time and is clipped at each goal: 22 goes to 20,
  // not 16. The shift ends on the tick after the last move, so the ratio is read after one more
  // step.
  const int16_t path[][2] = {{0, 34}, {0, 28}, {0, 22}, {0, 20}, {6, 20}, {12, 20}, {18, 20}, {20, 20},
                             {20, 14}, {20, 8}, {20, 2}, {20, 0}};
  EXPECT_EQ(+car.knobx, 0);
  EXPECT_EQ(+car.knoby, 34);
  for (size_t i = 1; i < std::size(path); ++i) {
    step(0);
    EXPECT_EQ(+car.knobx, path[i][0]) << i;
    EXPECT_EQ(+car.knoby, path[i][1]) << i;
    EXPECT_EQ(+car.shifting, 1);
  }
  step(0);
  EXPECT_EQ(+car.shifting, 0);
  EXPECT_EQ(+car.engagedratio, 20000);
  EXPECT_EQ(+car.torquemultiplier, 20000 >> 8);
}

TEST_F(drivetrainfixture, EngineAboveItsHighestSpeedIsHeldAndBrakes) {
  car.enginespeed = 7001;
  car.drivespeed = car.roadspeed = 20000;  // drag entry 19: 76
  car.engagedratio = 0;
  // Throttle is asked for, yet above maxspeed 7000 no drive force is added: drag and the full
  // brake force act alone and leave 19624.
  step(1);
  EXPECT_EQ(+car.drivespeed, 20000 - 76 - 300);
  EXPECT_EQ(+car.roadspeed, +car.drivespeed);
  EXPECT_EQ(+car.enginespeed, 800) << "ratio 0 leaves only the idle speed";
}

TEST_F(drivetrainfixture, ThrottleAndBrakeForces) {
  // First gear below 2600 takes the launch torque: 60 * 156 = 9360 >> 4 = 585;
  // (585 * 25) / 100 >> 1 = 73.
  step(1);
  EXPECT_EQ(+car.drivespeed, 73);
  EXPECT_EQ(+car.throttle, 1);
  EXPECT_EQ(+car.enginespeed, 800);
  car.drivespeed = car.roadspeed = 5000;  // drag entry 4: 16
  step(2);
  EXPECT_EQ(+car.drivespeed, 5000 - 16 - 300);
  EXPECT_EQ(+car.brake, 1);
  EXPECT_EQ(+car.throttle, 0);
  car.drivespeed = car.roadspeed = 5000;
  step(2, 1);
  EXPECT_EQ(+car.drivespeed, 5000 - 16 - 600) << "the opponent brakes twice as hard";
  race::simulation::setratevalues(10);
  car.drivespeed = car.roadspeed = 5000;
  step(2);
  EXPECT_EQ(+car.drivespeed, 5000 - 2 * (16 + 300)) << "10 ticks a second doubles the force";
}

TEST_F(drivetrainfixture, SpinningWheelsThatLandTakeTheMeanSpeed) {
  car.drivespeed = 20000;
  car.roadspeed = 10000;
  step(0);  // drag 76: d = 19924, more than 5120 above the road speed
  // The mean is of the speeds the step began with, (20000 + 10000) / 2; with the dragged 19924 it
  // would be 14962.
  EXPECT_EQ(+car.drivespeed, 15000);
  EXPECT_EQ(+car.roadspeed, 15000);
  EXPECT_EQ(+car.wheelspintimer, 5);
  car.rearcontact = 0;
  car.enginespeed = 800;
  car.drivespeed = 20000;
  car.roadspeed = 10000;
  step(0);
  EXPECT_EQ(+car.drivespeed, 19924) << "in the air only the wheels change";
  EXPECT_EQ(+car.roadspeed, 10000);
}

TEST_F(drivetrainfixture, TopSpeedIsKeptInTheRaceStatistics) {
  car.drivespeed = car.roadspeed = 30000;
  step(0);
  EXPECT_EQ(+race::simulation::state().stats.topspeed, +car.roadspeed);
  uint16_t top = car.roadspeed;
  step(2);
  EXPECT_EQ(+race::simulation::state().stats.topspeed, top);
}

}  // namespace

namespace {

// A player car at speed on four paved wheels of grip 100, over an empty
// track with one banked curve.
struct gripfixture : ::testing::Test {
  pc::scopedmachine machine;
  race::cardata data{};
  race::carstate car{};
  static constexpr pc::farptr track{0x5000, 0};

  void SetUp() override {
    race::simulation::setratevalues(20);
    pc::fill(track, 0, 1802);
    pc::poke8(track + frontend::gamesetup::tileindex(7, 3), 52);  // column 3, path row 7
    race::ground::settrack(track);
    for (auto& g : data.grip) g = 100;
    data.grip[4] = 50;
    // The low 15 bits count double: 512 acts as 1024, so four wheels of 100 give 400 * 1024 >> 10
    // = 400. A value of 128 gives 100.
    data.gripfactor = 0x8000 | 512;  // the top bit is not used
    car.contact = 4;
    for (auto& s : car.wheelsurface) s = 1;
    car.drivespeed = car.roadspeed = 10240;  // q = (40 * 40) >> 6 = 25
    car.x = 10 << 16;
    car.z = 10 << 16;
  }
  int16_t grip(uint8_t player = 1) { return race::drivetrain::updategrip(&car, &data, player); }
};

TEST_F(gripfixture, InTheAirNothingSteers) {
  car.contact = 0;
  car.steeroffset = 50;
  car.sliding = 1;
  grip();
  EXPECT_EQ(+car.steeroffset, 0);
  EXPECT_EQ(+car.sliding, 0);
}

TEST_F(gripfixture, WheelsOffTheRoadBrake) {
  car.wheelsurface[1] = car.wheelsurface[3] = 4;
  car.drivespeed = 30000;
  grip();
  EXPECT_EQ(+car.roadspeed, 10240 - 10240 / 192);
  EXPECT_EQ(+car.drivespeed, +car.roadspeed);
}

TEST_F(gripfixture, DemandWithinTheGripSteersFully) {
  car.steering = 80;  // demand 25 * 10 = 250; available (400 * 1024) >> 10 = 400
  EXPECT_EQ(grip(), 80);
  EXPECT_EQ(+car.griprequired, 250);
  EXPECT_EQ(+car.gripavailable, 400);
  EXPECT_EQ(+car.sliding, 0);
  EXPECT_EQ(+car.roadspeed, 10240);
}

TEST_F(gripfixture, DemandAboveTheGripSlides) {
  data.gripfactor = 128;  // available 100
  car.steering = 80;
  // Demand is 250 against 100, so the steering is weakened, not lost: the tick mixes three parts
  // of o = 16 with one part of the asked 80.
  EXPECT_EQ(grip(), 32);  // o = 100 * 256 / 1600 = 16; (48 + 80) >> 2
  EXPECT_EQ(+car.sliding, 1);
  EXPECT_EQ(+car.slideexcess, 0) << "spent on the scrub";
  EXPECT_EQ(+car.drivespeed, 10240 - 96);
  EXPECT_EQ(+car.roadspeed, 10240 - 96);
  EXPECT_EQ(+car.flags & 0x06, 0x02) << "sliding on a paved surface";
  EXPECT_EQ(+car.spin, 0) << "not 1000 above the grip";
}

TEST_F(gripfixture, FarAboveTheGripSpins) {
  // No grip at all, so the whole demand of 10000 is excess, past the 1000 that starts a spin.
  data.gripfactor = 0;
  car.drivespeed = car.roadspeed = 40960;  // q = 400, demand 400 * 25 = 10000
  car.steering = 200;
  grip();
  // o = 0: m = 50; r = (50 - 200) / 14 = -10; spin = -10 / 2
  EXPECT_EQ(+car.spin, -5);
  EXPECT_EQ(+car.steeroffset, 50) << "the spin starts after this tick's steering";
  EXPECT_EQ(+car.slideangle, 5);
  grip();
  EXPECT_EQ(+car.steeroffset, 0) << "no steering while spinning";
}

// A full turn is 1024, so 100 is about 35 degrees with a cosine near 0.8176: 10000 becomes 8176.
// 40000 reads as -25536, gives about -20877, and stored unsigned is 44659. At 300 the angle is
// past the quarter turn of 256 and the speed drops to 0.
TEST_F(gripfixture, ASpinThatEndsTurnsTheRoadSpeedByTheSlideAngle) {
  struct {
    uint16_t roadspeed;
    int16_t slideangle;
    uint16_t after;
  } cases[] = {
      {10000, 100, 8176},
      {40000, 100, 44659},  // the signed product: a speed from 32768 on wraps
      {40000, 300, 0},      // facing away from the way it slid
  };
  for (const auto& c : cases) {
    car.drivespeed = 2560;  // little demand: the spin ends
    car.roadspeed = c.roadspeed;
    car.slideangle = c.slideangle;
    car.spin = 1;
    grip();
    EXPECT_EQ(+car.spin, 0);
    EXPECT_EQ(+car.roadspeed, c.after) << c.roadspeed << " at " << c.slideangle;
    EXPECT_EQ(+car.slideangle, 0);
  }
}

TEST_F(gripfixture, SlideExcessDecays) {
  car.slideexcess = 100;
  grip();
  EXPECT_EQ(+car.slideexcess, 94);
  car.slideexcess = 16;
  // First a sixteenth goes, 16 - 1 = 15, and since that is below 16 it is halved to 7. From 100
  // just the sixteenth, 6, is taken.
  grip();
  EXPECT_EQ(+car.slideexcess, 7) << "below 16 it halves";
}

// The yaw moves one unit a tick towards the nearest multiple of 256 when less than 8 away: 1023
// wraps to 0, while 264, exactly 8 off, stays.
TEST_F(gripfixture, LetGoTheHeadingSettlesOnAQuarterTurn) {
  struct {
    int16_t yaw, settled;
  } cases[] = {{260, 259}, {1020, 1021}, {1023, 0}, {256, 256}, {264, 264}, {7, 6}};
  for (const auto& c : cases) {
    car.yaw = c.yaw;
    grip();
    EXPECT_EQ(+car.yaw, c.settled) << c.yaw;
  }
  car.yaw = 260;
  car.steering = 8;
  grip();
  EXPECT_EQ(+car.yaw, 260) << "not while steering";
}

TEST_F(gripfixture, BankedCurveAddsTheRoll) {
  car.steering = 40;
  car.roll = 20;
  EXPECT_EQ(grip(), 40) << "no banked curve here";
  // The tile is looked up from the car's own position, so the roll counts in the cell laid by
  // SetUp: column 3, reached by 3 << 16.
  car.x = (3 << 16) + 100;
  car.z = (22 << 16) + 100;  // path row 29 - 22 = 7
  EXPECT_EQ(grip(), 44);
  car.roll = 4;
  EXPECT_EQ(grip(), 40) << "a small roll is not read";
}

// The spin loses a sixteenth before it is taken from the slide angle: 32 - 2 = 30, then 0 - 30.
// Steering of 30 times four gives 120.
TEST_F(gripfixture, OpponentSteersFourfoldAndItsSpinDecays) {
  car.steering = 30;
  car.spin = 32;
  grip(0);
  EXPECT_EQ(+car.steeroffset, 120);
  EXPECT_EQ(+car.spin, 30);
  EXPECT_EQ(+car.slideangle, -30);
}

}  // namespace
