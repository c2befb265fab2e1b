// The per-class tests of the ground query: for a point in a piece's own frame
// they decide the surface kind, the surface plane and the wall it may hit.
#pragma once

#include <cstdint>

namespace race::geometry {

// Surface kinds of the ground query.
constexpr uint8_t surfacepaved = 1, surfacedirt = 2, surfaceicy = 3, offroad = 4, water = 5;

constexpr int16_t nowall = -1;
constexpr int16_t defaulttop = -12;
constexpr int16_t defaultbottom = -1000;

// Plane numbers run 0..133, wall numbers 0..189.
constexpr int16_t planenumbers = 134;
constexpr int16_t wallnumbers = 190;

// |v| as the 16-bit machine forms it: -32768 stays itself.
constexpr int16_t abs16(int16_t v) { return v < 0 ? static_cast<int16_t>(-v) : v; }

struct classinput {
  int16_t t, r;        // the point, turned into the piece's frame
  int16_t u, v;        // the previous point, likewise
  int16_t n, p;        // |t| and |r|
  int16_t h;           // height above the base height
  int16_t hprevious;   // the previous point's height above the base height
  uint8_t surface;     // L: 1 paved, 2 dirt, 3 icy
  bool clockwaiting;   // the race clock has not started
};

// What a test may change; the ground query starts it at the defaults.
struct classresult {
  uint8_t surface = offroad;
  int16_t plane = 0;
  int16_t wall = nowall;
  bool flipped = false;
  int16_t top = defaulttop;
  int16_t bottom = defaultbottom;
  uint8_t upper = 1;
  uint8_t tube = 0;
};

// The start line (class 0) and the plain road (class 1), by far the most
// common pieces, need only the point: the query tests them inline.
inline void roadclass(bool startline, int16_t t, int16_t r, uint8_t surface, bool clockwaiting, classresult& out) {
  if (startline && clockwaiting && t > 0) out.plane = r < -380 ? 131 : r < -300 ? 132 : out.plane;
  if (abs16(t) < 120) out.surface = surface;
}
inline bool onstraight(const classinput& in) { return in.n < 120; }

void runclass(uint8_t geometryclass, const classinput& in, classresult& out);

}  // namespace race::geometry
