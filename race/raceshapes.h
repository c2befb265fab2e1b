// The 3D shapes of a race: the track pieces from the shape files "game1" and
// "game2", and each car's three detail levels and explosion pieces from its
// own shape file, with the car's wheels turned and sprung before it is drawn.
#pragma once

#include <cstdint>

#include "engine/shapes3d.h"
#include "race/piecetable.h"

namespace race::raceshapes {

using engine::shapes3d::shape3drecord;

constexpr uint32_t trackshapebytes = 65000;  // free memory the track shapes need

// Car shape items.
constexpr int carfull = 0, carmiddle = 1, carlow = 2, firstexplosion = 3, carshapecount = 7;
extern const char* const carshapenames[carshapecount];

// 1 when less than 65000 bytes are free (nothing loaded), else 0.
int16_t loadtrackshapes();
void freetrackshapes();
bool trackshapesloaded();
// Track shape i (0..115) as named by the piece table's name list.
const shape3drecord& trackshape(int index);

// Car ids of four characters; an opponent id starting with 0FFh is none.
void loadcarshapes(const char* playerid, const char* opponentid);
void freecarshapes();
bool carloaded(int which);  // 0 player, 1 opponent
const shape3drecord& carshape(int which, int item);

// The shape of a piece-table reference (a track shape, or a car's);
// nullptr for reference 0 or a car that is not loaded.
const shape3drecord* shapeof(uint16_t reference);

// Turns the front wheels of a car's "car1" by half its steering angle and
// lifts each wheel by its spring; a repeated value changes nothing.
void animatecarwheels(int which, int16_t steering, const int16_t springs[4]);

}  // namespace race::raceshapes
