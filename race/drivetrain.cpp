/*
 * Moves a car's controls through gearbox, engine and tyres for one tick, in integer arithmetic
 * whose wrapping and truncation are part of the result. updatedrivetrain() picks the gear, sums
 * the forces and derives drive, road and engine speed. updatesteering() turns the player's wheel,
 * and updategrip() weighs the steering against the grip under the wheels, which may slide, spin or
 * slow the car. They work together through the fields of carstate, so what one leaves there is the
 * input of the others. Most steps depend on the tick rate, 10 or 20 a second.
 */
#include "race/drivetrain.h"

#include <algorithm>
#include <cstdlib>

#include "engine/divide.h"
#include "engine/fixmath.h"
#include "engine/random.h"
#include "race/ground.h"
#include "race/opponent.h"
#include "race/piecetable.h"
#include "race/simulation.h"

namespace race::drivetrain {

namespace {

// Indexed by road speed / 4096, so the wheel turns more slowly the faster the car goes. The table
// for 10 ticks doubles the other one up to row 12; rows 13 to 15 stay at 1.
constexpr int16_t steeringtable20[16] = {8, 7, 6, 5, 4, 4, 3, 3, 2, 2, 2, 1, 1, 1, 1, 1};
constexpr int16_t steeringtable10[16] = {16, 14, 12, 10, 8, 8, 6, 6, 4, 4, 4, 2, 2, 1, 1, 1};

constexpr uint16_t topdrivespeed = 62720;
// These are the bits as they stand in the input byte; the steering functions that take steer bits
// want them shifted right by 2.
constexpr uint8_t inputsteerright = 0x04;
constexpr uint8_t inputsteerleft = 0x08;

constexpr uint8_t controlthrottle = 1;
constexpr uint8_t controlbrake = 2;
constexpr uint8_t controlshiftup = 0x10;
constexpr uint8_t controlshiftdown = 0x20;
constexpr int lastgear = 6;  // the car record holds ratios of gears 0..6
// Entries are 128 engine speed units apart, so from 13312 up the last one is used.
constexpr int lasttorqueentry = 104;
constexpr uint8_t offroad = 4;
constexpr uint8_t surfacepaved = 1;
constexpr uint8_t flagslidepaved = 0x02;
constexpr uint8_t flagslideother = 0x04;
constexpr uint8_t crashevent = 1;
constexpr uint8_t firstbankedcurve = 52;
constexpr uint8_t lastbankedcurve = 55;

using engine::fixmath::wrap16;

// Moves v towards target by step, arriving when within a step.
void movetowards(int16_t& v, int16_t target, int16_t step) {
  if (std::abs(target - v) <= step) v = target;
  else v = wrap16(v + (target > v ? step : -step));
}

int highestgear(const cardata& data) { return std::min<int>(data.gears, lastgear); }

void startshift(carstate& car, const cardata& data, int direction, uint16_t rate) {
  int gear = car.gear + direction;
  // Shifting down stops at first gear: neutral can be left upwards but is not entered again.
  if (gear > highestgear(data) || gear < 1) return;
  // The gear number changes at once, while the old ratio keeps driving the car until moveknob()
  // brings the knob home. The timer is one and a half times the tick rate, 30 at 20 ticks and 15
  // at 10.
  car.gear = static_cast<uint8_t>(gear);
  car.shifting = 1;
  car.gearchangetimer = static_cast<uint8_t>(rate + rate / 2);
  car.knobtargetx = data.knob[gear][0];
  car.knobtargety = data.knob[gear][1];
}

void selectgear(uint8_t control, carstate& car, const cardata& data, uint16_t rate) {
  // A manual car in the middle of a shift also takes this branch and returns, so shift bits are
  // ignored until the knob has arrived.
  if (car.automatic || car.shifting) {
    if (car.gear == 0 || car.shifting || car.rearcontact == 0) return;
    if (car.enginespeed > data.upshiftspeed) startshift(car, data, +1, rate);
    else if (car.enginespeed < data.downshiftspeed) startshift(car, data, -1, rate);
  } else if (control & controlshiftup) {
    startshift(car, data, +1, rate);
  } else if (control & controlshiftdown) {
    startshift(car, data, -1, rate);
  }
}

// The knob leaves its gear through the neutral row and enters the new one;
// the new ratio engages when it arrives.
void moveknob(carstate& car, const cardata& data, int16_t step) {
  if (!car.shifting) {
    // The timer starts to count down only after the shift has ended.
    if (car.gearchangetimer) --car.gearchangetimer;
    return;
  }
  // The column is tested first, so a shift between two gears of one column goes straight along it;
  // other shifts go to the neutral row, across, and then into the gear.
  if (car.knobx == car.knobtargetx) {
    if (car.knoby == car.knobtargety) {
      car.shifting = 0;
      car.engagedratio = data.ratio[std::min<int>(car.gear, lastgear)];
      // The high byte of the ratio multiplies torque; the full word is used to derive the engine
      // speed.
      car.torquemultiplier = car.engagedratio >> 8;
    } else {
      movetowards(car.knoby, car.knobtargety, step);
    }
  } else if (car.knoby == data.knob[0][1]) {
    movetowards(car.knobx, car.knobtargetx, step);
  } else {
    movetowards(car.knoby, data.knob[0][1], step);
  }
}

// One word for each 1024 units of drive speed; at the cap of 62720 that is entry 61.
uint16_t dragat(const cardata& data, uint16_t drivespeed) {
  return pc::peek16(data.dragtable + 2 * (drivespeed >> 10));
}

// Throttle with the rear wheels down: the engine's torque through the gear.
int16_t tractionforce(int16_t force, uint8_t computer, carstate& car, const cardata& data) {
  // In neutral or first gear below 2600 the launch torque stands in for the torque curve.
  int m = car.gear > 1 || car.enginespeed >= 2600
              ? data.torque[std::min<int>(car.enginespeed / 128, lasttorqueentry)]
              : data.launchtorque;
  // Spinning wheels at low engine speed pull with the mean of the two torques.
  if (car.wheelspintimer && car.enginespeed < 5000) m = (m + data.launchtorque) / 2;
  auto torque = static_cast<uint16_t>(static_cast<uint32_t>(m) * car.torquemultiplier);
  force = forcebymass(wrap16(force + (torque >> 4)), data.massdivisor);
  if (computer) force = opponentforce(force, opponent::speedtable()[0]);
  // A strong enough pull breaks the tyres loose for the next few ticks, which feeds back into the
  // torque above.
  if (force > 296) car.wheelspintimer = 5;
  return force;
}

int16_t controlforce(uint8_t control, uint8_t computer, carstate& car, const cardata& data, uint16_t rate) {
  // Slope and drag act whatever the controls do; throttle and brake only add to this sum.
  int16_t force = wrap16(car.slope - dragat(data, car.drivespeed));
  if (car.enginespeed > data.maxspeed) {
    // An engine past its limit is set just below it and the car is braked, whichever control is
    // held.
    car.enginespeed = static_cast<uint16_t>(data.maxspeed - 1);
    return wrap16(force - data.brakeforce);
  }
  switch (control & 3) {
    case controlthrottle:
      car.brake = 0;
      car.throttle = 1;
      if (car.shifting) {
        car.wheelspintimer = 0;
        // No torque passes during a shift, and the engine loses 800 units a second at either tick
        // rate.
        car.enginespeed = static_cast<uint16_t>(car.enginespeed - (rate == 10 ? 80 : 40));
      } else if (car.rearcontact) {
        force = tractionforce(force, computer, car, data);
      } else if (car.enginespeed < data.maxspeed && car.drivespeed < 64000) {
        force = wrap16(force + 768);  // the wheels spin up in the air
      }
      return force;
    case controlbrake:
      car.throttle = 0;
      car.brake = 1;
      car.wheelspintimer = 0;
      // The computer's car brakes twice as hard.
      return wrap16(force - data.brakeforce * (computer ? 2 : 1));
    default:
      car.brake = 0;
      car.throttle = 0;
      return force;
  }
}

// Wheels off the road brake the car: the more of them, the harder.
void offroaddrag(carstate& car) {
  // Indexed by the number of wheels off the road. At a road speed of 6400, one wheel costs 25 a
  // tick and all four cost 100.
  static constexpr uint16_t divisors[5] = {0, 256, 192, 128, 64};
  int n = static_cast<int>(std::count(car.wheelsurface, car.wheelsurface + 4, offroad));
  if (n == 0) return;
  car.roadspeed = static_cast<uint16_t>(car.roadspeed - car.roadspeed / divisors[n]);
  car.drivespeed = car.roadspeed;
}

// Let go, the heading settles onto the nearest quarter turn.
void settleyaw(carstate& car) {
  if (car.steering != 0) return;
  // A full turn is 1024, so the signed low byte is the distance from the nearest quarter turn: 259
  // gives 3 and moves to 258, 1020 gives -4 and moves to 1021. Headings 8 or more away are left
  // alone.
  auto low = static_cast<int8_t>(car.yaw & 0xFF);
  if (low == 0 || std::abs(low) >= 8) return;
  car.yaw = static_cast<int16_t>((car.yaw + (low > 0 ? -1 : 1)) & 1023);
}

// Whether the car stands on a 2x2 banked curve (a filler cell counts as its
// piece's).
bool onbankedcurve(const carstate& car) {
  int column = car.x >> 16;
  // Rows count the opposite way to z: cell 0 along z is row 29.
  int row = 29 - (car.z >> 16);
  uint8_t tile = ground::tileat(column, row);
  if (tile >= piecetable::fillerdiagonal) {
    ground::ownercell owner;
    if (!ground::resolvefiller(column, row, owner)) return false;
    tile = owner.tile;
  }
  return tile >= firstbankedcurve && tile <= lastbankedcurve;
}

// The slide angle the tyres can hold when the demand is above the grip.
int16_t heldangle(const carstate& car, int16_t a) {
  uint32_t speedsquared = static_cast<uint32_t>(car.drivespeed >> 8) * (car.drivespeed >> 8);
  // A zero divisor is a divide fault: quotient 0.
  int32_t o = speedsquared == 0 ? 0 : int32_t{car.gripavailable} * 256 / static_cast<int32_t>(speedsquared);
  if (a < 0) o = -o;
  // One quarter of the demanded angle is mixed with three quarters of the angle the grip allows.
  // With grip 1000, a high speed byte of 100 and a demand of 128, o is 25 and the result (75 +
  // 128) >> 2 = 50.
  return wrap16((3 * o + a) >> 2);
}

void playergrip(carstate& car, int16_t a, int16_t& m) {
  settleyaw(car);
  if (car.griprequired > car.gripavailable) {
    car.sliding = 1;
    m = heldangle(car, a);
    // The part of the demand the tyres cannot carry, 78 in the example of heldangle(); scrub()
    // turns it into lost speed.
    car.slideexcess = wrap16(a - m);
  } else {
    car.sliding = 0;
    m = a;
    int16_t x = car.slideexcess;
    x = wrap16(x - (x >> 4));
    // Below 16 the shift by 4 takes nothing off a positive value, so halving is needed for it to
    // reach 0.
    if (std::abs(x) < 16) x = static_cast<int16_t>(x >> 1);
    car.slideexcess = x;
  }
  // playerspin() runs after this, so the spin tested is the one left by the tick before.
  car.steeroffset = car.spin != 0 || car.eventstate == crashevent ? 0 : m;
  if (std::abs(car.roll) > 4 && onbankedcurve(car))
    car.steeroffset = wrap16(car.steeroffset + car.roll / 5);
}

void playerspin(carstate& car, int16_t a, int16_t m) {
  // The sign opposes the slide: m = 50 and a = 128 give -5, and a car without spin gets -2.
  // updategrip() subtracts that, so the slide angle grows by 2.
  auto r = static_cast<int16_t>((m - a) / 14);
  // Spin starts only when the demand exceeds the grip by more than 1000; a smaller excess makes
  // the car slide without spinning.
  if (wrap16(car.gripavailable + 1000) < car.griprequired) {
    car.spin = wrap16((car.spin + r) / 2);
  } else if (car.spin != 0) {
    // Once under the limit, halving with truncation lets the spin die out. When it reaches 0, the
    // road speed keeps only its part along the heading, and nothing if the car had turned past a
    // quarter.
    car.spin = wrap16((car.spin + r) / 2);
    if (car.spin == 0) {
      // The signed fixed14 product, with the road speed taken as a signed
      // word: from 32768 on it comes out wrapped, and recorded races rely on it.
      int16_t c = engine::fixmath::cosine(car.slideangle);
      int16_t speed = static_cast<int16_t>(car.roadspeed);
      car.roadspeed = c < 0 ? 0 : static_cast<uint16_t>(engine::fixmath::fixmul(c, speed));
      car.slideangle = 0;
    }
  }
}

// Sliding scrubs speed off both wheels and marks the surface it slides on.
void scrub(carstate& car) {
  int s = 2 * std::abs(car.slideexcess);
  // A slide that would cost more than the whole drive speed stops the car instead of wrapping
  // below 0.
  if (s < car.drivespeed) {
    car.drivespeed = static_cast<uint16_t>(car.drivespeed - s);
    car.roadspeed = s < car.roadspeed ? static_cast<uint16_t>(car.roadspeed - s) : 0;
    if (car.eventstate == 0) {
      bool paved = std::count(car.wheelsurface, car.wheelsurface + 4, surfacepaved) > 0;
      car.flags |= paved ? flagslidepaved : flagslideother;
    }
  } else {
    car.drivespeed = car.roadspeed = 0;
  }
  // Cleared so that the same excess is not charged again on the next tick.
  car.slideexcess = 0;
}

// Turning back towards the centre while the wheel is turned.
bool towardscentre(int16_t angle, int step) { return (step < 0 && angle > 1) || (step > 0 && angle < -1); }

}  // namespace

void updatedrivetrain(uint8_t control, uint8_t computer, carstate* carp, const cardata* datap) {
  carstate& car = *carp;
  const cardata& data = *datap;
  uint16_t rate = simulation::tickrate();
  if (car.wheelspintimer) --car.wheelspintimer;
  // Taken before anything moves, so it is the change made since the last call.
  car.acceleration = wrap16(car.roadspeed - car.previousroadspeed);
  car.previousroadspeed = car.roadspeed;
  // Saved for the test below, which looks for a sudden drop within this tick.
  car.previousenginespeed = car.enginespeed;
  selectgear(control, car, data, rate);
  moveknob(car, data, rate == 10 ? 12 : 6);
  int16_t force = controlforce(control, computer, car, data, rate);
  // Half as many ticks need twice the force each to reach the same speed.
  if (rate == 10) force = wrap16(force * 2);
  uint16_t drive = adddrivespeed(car.drivespeed, force);
  // In the air the driven wheels change speed alone. On the ground wheels and road lock together
  // if they are within 5120; otherwise both take their mean, so 20000 and 8000 become 14000, and
  // the wheels spin.
  if (car.rearcontact == 0) {
    car.drivespeed = drive;
  } else if (std::abs(car.roadspeed - drive) <= 5120) {
    car.drivespeed = car.roadspeed = drive;
  } else {
    car.drivespeed = car.roadspeed = static_cast<uint16_t>((uint32_t{car.drivespeed} + car.roadspeed) / 2);
    car.wheelspintimer = 5;
  }
  // The engine speed follows from the new drive speed, so it must come after the wheels and road
  // are settled.
  car.enginespeed = engine::random::clampenginespeed(car.enginespeed, car.drivespeed, car.engagedratio,
                                                     car.shifting, data.idlespeed);
  if (car.contact && car.previousenginespeed - car.enginespeed > 2000 &&
      uint32_t{data.launchtorque} * car.torquemultiplier > 12000)
    car.wheelspintimer = 30;
  racestats& stats = simulation::state().stats;
  stats.topspeed = std::max(stats.topspeed, car.roadspeed);
}

void updatesteering(uint8_t steerbits) {
  carstate& car = simulation::state().player;
  car.steering = steerangle(car.steering, steerbits, car.roadspeed, simulation::tickrate());
}

int16_t updategrip(carstate* carp, const cardata* datap, uint8_t player) {
  carstate& car = *carp;
  const cardata& data = *datap;
  if (car.contact == 0) {
    // With no wheel on the ground, spin and slide angle are kept for the landing.
    car.steeroffset = 0;
    car.sliding = 0;
    return 0;
  }
  // Drag comes first because the grip demand is computed from the reduced drive speed.
  offroaddrag(car);
  // The demand grows with the square of the speed: a high byte of 100 gives 156, and an angle of
  // 128 then asks for 156 * 16 = 2496.
  auto q = static_cast<uint16_t>(static_cast<uint16_t>((car.drivespeed >> 8) * (car.drivespeed >> 8)) >> 6);
  int16_t a = wrap16(car.steering + car.slideangle);
  car.griprequired = static_cast<int16_t>(static_cast<uint16_t>(uint32_t{q} * (std::abs(a) >> 3)));
  uint16_t gripsum = 0;
  for (uint8_t kind : car.wheelsurface) gripsum = static_cast<uint16_t>(gripsum + data.grip[kind]);
  auto factor = static_cast<uint16_t>(2 * (data.gripfactor & 0x7FFF));
  // The four surface grips are summed, then scaled by the car's factor / 512.
  car.gripavailable = static_cast<int16_t>((uint32_t{gripsum} * factor) >> 10);
  if (player) {
    int16_t m = 0;
    playergrip(car, a, m);
    playerspin(car, a, m);
  } else {
    // The opponent does not go through the sliding and spinning code: its offset is four times the
    // steering, and any spin it has fades by a sixteenth per tick.
    car.steeroffset = wrap16(4 * car.steering);
    car.spin = static_cast<int16_t>((15 * car.spin) >> 4);
  }
  // Without spin the slide angle fades, 160 becoming 150; with spin it keeps turning by the spin.
  if (car.slideangle != 0 && car.spin == 0) car.slideangle = static_cast<int16_t>((15 * car.slideangle) >> 4);
  else if (car.spin != 0) car.slideangle = wrap16(car.slideangle - car.spin);
  if (car.sliding) scrub(car);
  return car.steeroffset;
}

int16_t steeringstep(uint16_t rate, uint16_t roadspeed) {
  const int16_t* table = rate == 10 ? steeringtable10 : steeringtable20;
  return table[roadspeed >> 12];
}

int16_t steertablestep(uint16_t rate, uint16_t roadspeed, uint8_t steerbits) {
  int16_t s = steeringstep(rate, roadspeed);
  switch (steerbits & 3) {
    case steerright: return s;
    case steerleft: return static_cast<int16_t>(-s);
    default: return 0;
  }
}

int16_t steerangle(int16_t a, uint8_t steerbits, uint16_t roadspeed, uint16_t rate) {
  int d = steertablestep(rate, roadspeed, steerbits);
  int e = towardscentre(a, d) ? 4 * d : d;
  if (e == 0 && roadspeed != 0 && a != 0) {
    // Let go on a moving car, the wheel returns by twice the step and lands exactly on 0 instead
    // of passing it. On a standing car it stays where it was left.
    e = 2 * steeringstep(rate, roadspeed);
    if (e >= std::abs(a)) e = -a;
    else if (a > 0) e = -e;
  }
  int steplimit = rate == 10 ? 160 : 80;
  e = std::clamp(e, -steplimit, steplimit);
  int turned = std::clamp(a + e, -int{steerlimit}, int{steerlimit});
  // Small leftover angles snap to the centre, but only without steering, so that a slow turn can
  // still begin with steps below 8.
  if (d == 0 && std::abs(turned) < 8) turned = 0;
  return static_cast<int16_t>(turned);
}

uint8_t steerbittowards(int16_t s, int16_t t, uint16_t roadspeed, uint16_t rate) {
  int k = steeringstep(rate, roadspeed);
  // The same fourfold step as in steerangle(), so the prediction matches the move. From 0 towards
  // 5 with a step of 8 the answer is 0, since the wheel would pass the target.
  if ((s > t && s > 1) || (s < t && s < -1)) k *= 4;
  if (s > t && s - k >= t) return inputsteerleft;
  if (s < t && s + k <= t) return inputsteerright;
  return 0;
}

uint16_t adddrivespeed(uint16_t drivespeed, int16_t force) {
  if (force < 0 && -force > drivespeed) return 0;
  uint16_t sum = static_cast<uint16_t>(drivespeed + force);
  // Catches the 16-bit wrap too: 60000 + 8000 becomes 2464, which is below 32768, so the cap is
  // returned.
  if (force >= 0 && drivespeed >= 32768 && (sum < 32768 || sum > topdrivespeed)) return topdrivespeed;
  return sum;
}

int16_t forcebymass(int16_t force, uint16_t massdivisor) {
  if (massdivisor == 0) return 0;  // the divide trap's quotient
  // A negative force becomes a large unsigned number here, and the cast to 16 bits after the
  // division decides the sign. A force of 400 with divisor 50 gives 200 and then 100.
  uint32_t product = static_cast<uint32_t>(int32_t{force} * 25);
  auto low = static_cast<int16_t>(static_cast<uint16_t>(product / massdivisor));
  return static_cast<int16_t>(low >> 1);
}

int16_t opponentforce(int16_t force, uint8_t speedbyte) {
  // A speed byte of 100 gives c = 50 and takes a quarter off: 400 becomes 300.
  auto c = static_cast<uint8_t>((200 - speedbyte) >> 1);
  if (c == 0) return force;
  int16_t cut = engine::divide::sdiv(int32_t{force} * c, 200);
  return static_cast<int16_t>(force - cut);
}

}  // namespace race::drivetrain
