// The race's simulation: the one simstate every race step works on, the
// values that follow from the tick rate, and the snapshots of the state that
// let a replay jump to any tick.
#pragma once

#include <cstdint>

#include "race/simstate.h"

namespace race::simulation {

// The state of the race in progress.
simstate& state();

// Tick rate (20 or 10 a second) and what follows from it: the snapshot
// interval of 30 seconds and the race timer's divider of the 100 Hz timer.
void setratevalues(uint16_t rate);
uint16_t tickrate();
uint16_t snapshotinterval();
uint16_t timerdivider();

// One tick: the inputbyte at the simulated tick drives the player's car, then
// the opponent, the camera and the debris; the snapshot of every interval is
// taken first. While waiting for the start the car rolls to the line.
void simulatetick();

// Modes of resetrace.
constexpr int16_t newrace = -1;    // also empties the snapshots, no ticks dropped
constexpr int16_t restart = 0;     // back to the start of the current race
constexpr int16_t placecars = -2;  // like restart, without the first waypoints
constexpr int16_t ratesonly = -3;  // only the rate values (the intro)
// Puts the race into its starting state at the game setup's tick rate, with
// the random generator at the race's own seed.
void resetrace(int16_t mode);
// Prepares tick t: afterwards the simulated tick is at or before t, from a
// snapshot when one lies between; the caller simulates up to t.
void seekreplay(uint16_t t);

// Snapshot slot k holds the state at the start of tick k x interval. A full
// log of 12000 ticks spans 20 slots at 20 ticks a second and 40 at 10.
constexpr int snapshotslots = 40;
constexpr uint32_t snapshotbytes = sizeof(simstate);
constexpr uint32_t snapshotblockbytes = snapshotslots * snapshotbytes;
void setsnapshotblock(pc::farptr block);
// The slots a full log spans at the current rate.
int slotsinuse();
void clearsnapshots();
void savesnapshot(int slot);  // with the random generator's state
bool snapshotvalid(int slot);
void restoresnapshot(int slot);  // and the random generator from it
// The log lost its first f ticks: every slot moves down by one, its tick
// lowered by f; the top slot is empty until the simulation reaches it.
void shiftsnapshots(uint16_t f);
// The recording was cut at tick t: slots that begin after it are empty.
void cutsnapshots(uint16_t t);

}  // namespace race::simulation
