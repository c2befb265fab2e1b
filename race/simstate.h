// Everything a race changes lives in one record, the simstate, so that a
// snapshot is one copy and a replay of the inputs reproduces the race. The two
// cardata records are the cars' constants, loaded from their "simd" items.
// All records are byte layouts: packed, with their offsets checked.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/fixmath.h"
#include "platform/memory.h"

namespace race {

using engine::fixmath::vector3;

#pragma pack(push, 1)

struct racestats {
  int32_t distance;  // sum of the player's road speed over the ticks
  uint16_t tick;     // the simulation clock
  uint16_t playerfinish;
  uint16_t opponentfinish;
  uint16_t playerevent;
  uint16_t opponentevent;
  uint16_t penalty;
  uint16_t impactspeed;
  uint16_t topspeed;
  uint16_t jumps;
};
static_assert(sizeof(racestats) == 22);
static_assert(offsetof(racestats, tick) == 4);
static_assert(offsetof(racestats, playerfinish) == 6);
static_assert(offsetof(racestats, opponentevent) == 12);
static_assert(offsetof(racestats, penalty) == 14);
static_assert(offsetof(racestats, jumps) == 20);

struct carstate {
  int32_t x, y, z;  // position units, 6 fraction bits
  int32_t previousx, previousy, previousz;
  int16_t yaw, pitch, roll;
  int16_t slope;
  int16_t steering;
  uint16_t enginespeed;
  uint16_t previousenginespeed;
  uint16_t idlereference;  // set to the idle speed at initialisation
  int16_t acceleration;
  uint16_t drivespeed;
  uint16_t roadspeed;
  uint16_t previousroadspeed;
  uint16_t engagedratio;
  uint16_t torquemultiplier;
  int16_t knobx;
  int16_t slideangle;
  int16_t knoby;
  int16_t knobtargetx;
  int16_t knobtargety;
  int16_t spin;
  int16_t steeroffset;
  int16_t slideexcess;
  int16_t griprequired;
  int16_t gripavailable;
  int16_t waypointheading;
  int16_t routeplace;
  int16_t wheelfallspeed[4];
  int16_t wheelspring[4];
  int16_t wheelextraa[4];
  int16_t wheelextrab[4];
  int16_t springrest[4];
  vector3 wheelpoints[4];  // world units
  vector3 roofpoints[4];
  int16_t waypoint[10];  // target x, y, z; point A; point B; alternative-lane flag
  uint8_t spare[4];
  uint8_t brake;
  uint8_t throttle;
  uint8_t gear;
  uint8_t frontcontact;
  uint8_t rearcontact;
  uint8_t contact;
  uint8_t wheelsurface[4];
  uint8_t wheelspintimer;
  uint8_t sliding;
  uint8_t collided;
  uint8_t eventstate;
  uint8_t shifting;
  uint8_t gearchangetimer;
  uint8_t automatic;
  uint8_t laps;
  uint8_t waypointcounter;
  uint8_t flags;
};
static_assert(sizeof(carstate) == 208);
static_assert(offsetof(carstate, previousx) == 12);
static_assert(offsetof(carstate, yaw) == 24);
static_assert(offsetof(carstate, slope) == 30);
static_assert(offsetof(carstate, enginespeed) == 34);
static_assert(offsetof(carstate, acceleration) == 40);
static_assert(offsetof(carstate, engagedratio) == 48);
static_assert(offsetof(carstate, knobx) == 52);
static_assert(offsetof(carstate, knobtargetx) == 58);
static_assert(offsetof(carstate, griprequired) == 68);
static_assert(offsetof(carstate, routeplace) == 74);
static_assert(offsetof(carstate, wheelfallspeed) == 76);
static_assert(offsetof(carstate, wheelspring) == 84);
static_assert(offsetof(carstate, springrest) == 108);
static_assert(offsetof(carstate, wheelpoints) == 116);
static_assert(offsetof(carstate, roofpoints) == 140);
static_assert(offsetof(carstate, waypoint) == 164);
static_assert(offsetof(carstate, spare) == 184);
static_assert(offsetof(carstate, brake) == 188);
static_assert(offsetof(carstate, contact) == 193);
static_assert(offsetof(carstate, wheelsurface) == 194);
static_assert(offsetof(carstate, wheelspintimer) == 198);
static_assert(offsetof(carstate, automatic) == 204);
static_assert(offsetof(carstate, flags) == 207);

constexpr int debrispieces = 24;
constexpr int trackobjectslots = 48;

struct simstate {
  int32_t debrisx[debrispieces];
  int32_t debrisy[debrispieces];
  int32_t debrisz[debrispieces];
  vector3 viewpoints[4];  // chase cameras of player and opponent, then one tick earlier
  uint16_t endcountdown;
  uint16_t endcountdownlimit;
  racestats stats;
  carstate player;
  carstate opponent;
  int16_t pathentry;
  int16_t previouspathentry;
  int16_t elementcolumn1, elementcolumn2, elementrow1, elementrow2;
  int16_t debrisspina[debrispieces];
  int16_t debrisspinb[debrispieces];
  int16_t debrisheading[debrispieces];
  int16_t debrisspeed[debrispieces];  // 0 marks a free slot
  int16_t debrisvspeed[debrispieces];
  uint8_t randomstate[6];
  uint8_t valid;
  uint8_t clock;  // 0 waiting, 1 running, 2 intro demo
  uint8_t endreason;
  uint8_t tvcheckpoint[2];
  uint8_t opponenttargetspeed;
  uint8_t objecthit[trackobjectslots];
  uint8_t debrisactive;
  uint8_t debriskind[debrispieces];
  uint8_t debrisowner[debrispieces];
  uint8_t coursestate;
  uint8_t skipcount;
  uint8_t directionhint;
  uint8_t overtakingside;
  uint8_t reserved;
};
static_assert(sizeof(simstate) == 1120);
static_assert(offsetof(simstate, debrisy) == 96);
static_assert(offsetof(simstate, viewpoints) == 288);
static_assert(offsetof(simstate, endcountdown) == 312);
static_assert(offsetof(simstate, stats) == 316);
static_assert(offsetof(simstate, player) == 338);
static_assert(offsetof(simstate, opponent) == 546);
static_assert(offsetof(simstate, pathentry) == 754);
static_assert(offsetof(simstate, elementrow2) == 764);
static_assert(offsetof(simstate, debrisspina) == 766);
static_assert(offsetof(simstate, debrisvspeed) == 958);
static_assert(offsetof(simstate, randomstate) == 1006);
static_assert(offsetof(simstate, valid) == 1012);
static_assert(offsetof(simstate, clock) == 1013);
static_assert(offsetof(simstate, tvcheckpoint) == 1015);
static_assert(offsetof(simstate, objecthit) == 1018);
static_assert(offsetof(simstate, debrisactive) == 1066);
static_assert(offsetof(simstate, debriskind) == 1067);
static_assert(offsetof(simstate, debrisowner) == 1091);
static_assert(offsetof(simstate, coursestate) == 1115);
static_assert(offsetof(simstate, reserved) == 1119);

// The "simd" item of a car resource, little-endian as stored.
struct cardata {
  uint16_t gears;
  uint16_t massdivisor;
  uint16_t brakeforce;
  uint16_t idlespeed;
  uint16_t downshiftspeed;
  uint16_t upshiftspeed;
  uint16_t maxspeed;
  uint16_t ratio[7];
  int16_t knob[7][2];  // x, y of gear 0..6
  uint16_t dragcoefficient;
  uint8_t launchtorque;
  uint8_t torque[105];  // one byte per 128 revolutions per minute
  uint16_t gripfactor;  // low 15 bits
  uint8_t unused1[14];
  uint16_t grip[6];  // by surface kind 0..5
  uint8_t unused2[8];
  int16_t halfwidth, height, halflength, radius;
  int16_t eyeheight;
  int16_t wheeloffset[4][3];
  uint8_t steeringmarkers[62];  // 31 pairs x, y
  uint16_t speedopivotx;
  uint16_t speedopivoty;  // 0 digital, 0FFFFh no needle
  uint16_t speedolength;
  uint8_t speedoneedle[208];  // 104 pairs x, y
  uint16_t revpivotx;
  uint16_t revpivoty;
  uint16_t revlength;
  uint8_t revneedle[256];  // 128 pairs x, y
  pc::farptr dragtable;    // filled at load
};
static_assert(sizeof(cardata) == 776);
static_assert(offsetof(cardata, ratio) == 14);
static_assert(offsetof(cardata, knob) == 28);
static_assert(offsetof(cardata, dragcoefficient) == 56);
static_assert(offsetof(cardata, launchtorque) == 58);
static_assert(offsetof(cardata, torque) == 59);
static_assert(offsetof(cardata, gripfactor) == 164);
static_assert(offsetof(cardata, grip) == 180);
static_assert(offsetof(cardata, halfwidth) == 200);
static_assert(offsetof(cardata, eyeheight) == 208);
static_assert(offsetof(cardata, wheeloffset) == 210);
static_assert(offsetof(cardata, steeringmarkers) == 234);
static_assert(offsetof(cardata, speedopivotx) == 296);
static_assert(offsetof(cardata, speedoneedle) == 302);
static_assert(offsetof(cardata, revpivotx) == 510);
static_assert(offsetof(cardata, revneedle) == 516);
static_assert(offsetof(cardata, dragtable) == 772);

#pragma pack(pop)

constexpr int16_t dragtableentries = 64;

}  // namespace race
