// The computer opponent: its resource (name, route costs, speed table), the
// cheapest route through the path tables, the waypoints of a lane in world
// coordinates, and the driver that follows the route. The title's intro
// drives a car round a little built-in circuit with the same driver.
#pragma once

#include <cstdint>

#include "engine/fixmath.h"
#include "platform/memory.h"
#include "race/simstate.h"

namespace race::opponent {

constexpr int speedtablebytes = 16;
constexpr int costbytes = 256;    // the "sped" item, by tile code
constexpr int routewords = 901;   // the opponentroute table in trakdata
constexpr int namebytes = 16;

// The first 16 bytes of the opponent's "sped" item: target speeds by a
// lane's speed class plus the piece's surface; byte 0 also sets the drive
// force (200 full force).
const uint8_t* speedtable();
void setspeedtable(const uint8_t* bytes);

// The links of path entry e in the path tables, -1 none (also for an e that
// is no entry of the path).
int16_t nextlink(int16_t e);
int16_t alternativelink(int16_t e);

// Where the route lies (901 words in the trakdata block).
void setroutetable(pc::farptr route);
int16_t routeentry(int16_t place);

// Reads "opp" + the game setup's opponent digit: name, speed table, route.
void loadopponentroute();
const char* opponentname();
// The depth-first search for the cheapest complete lap from entry 0; cost
// is indexed by tile code. Returns the route length (entries, without the
// end marker), 0 when no lap exists.
int16_t computeroute(const uint8_t cost[costbytes]);

// Waypoint record (10 words, as in the carstate): gate middle x, y, z;
// point A; point B; alternative-lane flag. A y of -1 lies on the ground.
constexpr int waypointwords = 10;
enum waypointword { middlex = 0, middley, middlez, ax, ay, az, bx, by, bz, alternativelane };

// Waypoint `index` of the lane of path entry `entry` in world units, and
// with `speed` not null the opponent's target speed byte there. 1 when
// `index` was the lane's last waypoint.
uint8_t pathwaypoint(int16_t entry, int16_t waypoint[waypointwords], int16_t index, uint8_t* speed);
// The number of waypoints of the lane of path entry `entry`.
int16_t lanewaypoints(int16_t entry);

// A world point (x, y, z) taken relative to the car's position in world
// units and turned by m, the inverse of the car's rotation, into its frame
// (x right, y up, z ahead); a y of -1 counts as the car's height.
vector3 inframe(const carstate& car, const engine::fixmath::matrix3& m, const int16_t point[3]);

// How far the car still is from the start tile's centre line, along the
// start direction, in world units: negative once past it.
int16_t finishdistance(const carstate& car);

// One tick of the opponent; returns its new yaw.
int16_t opponentdrive();
// The opponent's first waypoint of a race, with its target speed.
void firstwaypoint();

// The title's intro: a car driven round a fixed circuit on flat ground.
void initintrodrive();
int16_t introdrivetick();

}  // namespace race::opponent
