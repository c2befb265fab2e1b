// The 3D pipeline: placed 3D shapes become a depth-ordered list of screen
// primitives, drawn through the rasterizer and the display driver. Each
// frame: setcamera, addshape for every object from far to near, then
// drawpolylist. All integer: 16-bit world units, fixed14 rotations, and the
// near plane at camera depth 12.
#pragma once

#include <cstdint>

#include "engine/fixmath.h"
#include "engine/shapes3d.h"
#include "race/dirtyrects.h"

namespace race::pipeline {

using dirtyrects::screenrect;
using engine::fixmath::angle;
using engine::fixmath::matrix3;
using engine::shapes3d::shape3drecord;

constexpr int16_t nearplane = 12;
constexpr int maxentries = 400;
constexpr uint32_t polyblockbytes = 10400;
constexpr uint32_t fullbytes = 10354;  // the list is full past this
constexpr int maxcorners = 10;
// A polygon cut at the near plane keeps its corners in front and gains a
// point where each edge crosses the plane: a convex one one point more, a
// concave one (from a file) at most twice its corners.
constexpr int maxpoints = 2 * maxcorners;
constexpr uint8_t signalmaterial = 45;
constexpr int16_t wheelinnerscale = 9472;

// Object flags.
constexpr uint8_t keeporder = 1;    // no depth sort of its primitives
constexpr uint8_t cameraspace = 2;  // position and angles relative to the camera, no culling
constexpr uint8_t growrect = 8;     // grow the object's rectangle by what is queued

// Record kinds of the polygon list.
constexpr uint8_t polygonkind = 0, linekind = 1, spherekind = 2, wheelkind = 3, pointkind = 5;

struct drawobject {
  int16_t x, y, z;  // from the camera, world units
  const shape3drecord* shape;
  screenrect* rect;
  angle roll, pitch, yaw;
  int16_t radius;
  uint8_t flags;
  uint8_t paintset;
};

// addshape results.
constexpr int16_t queued = 0, invisible = -1, listfull = 1;

// Once at start-up: the "polyinfo" block and the prebuilt rotations.
void initrender();
// The four material tables (colour, second colour, kind, pattern).
void setmaterials(const uint16_t* colour, const uint16_t* second, const uint16_t* kind, const uint16_t* pattern);
// The material that stands for 45 (brake lights); 45 itself by default.
void setsignal(uint8_t material);

// Z.X.Y (order 0) or Y.X.Z (order 1) of the rotations by a1 about z, a2
// about x, a3 about y; the result stays valid until the next call.
const matrix3& makematrix(angle a1, angle a2, angle a3, int order);

// Empties the list and sets the camera; returns its heading 0..1023.
int16_t setcamera(angle a1, angle a2, angle a3, const screenrect& view, bool halfsize);
const matrix3& cameramatrix();

int16_t addshape(const drawobject& object);
void drawpolylist();

// The list as it stands, for tests and diagnostics.
struct liststate {
  int entries;
  uint32_t bytes;
  bool full;
};
liststate polylist();
struct queuedrecord {
  int16_t depth;
  uint8_t material, points, kind;
  int16_t coordinates[2 * maxpoints];
};
// The records in drawing order.
int listedrecords(queuedrecord* out, int capacity);

}  // namespace race::pipeline
