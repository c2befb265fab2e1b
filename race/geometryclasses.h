// What the ground classes share, and the classes of the pieces that are more
// than a road (in geometrystructures.cpp), for the dispatch in geometry.cpp.
#pragma once

#include <cstdint>

#include "engine/fixmath.h"
#include "race/geometry.h"

namespace race::geometry::classes {

// Linear interpolation between two table entries; the product in 32 bits,
// the division truncating. Equal entries need no division.
inline int16_t interpolate(int16_t lo, int16_t hi, int16_t x, int16_t xlo, int16_t xhi) {
  if (lo == hi) return lo;
  return engine::fixmath::wrap16(lo + (static_cast<int32_t>(hi - lo) * (x - xlo)) / (xhi - xlo));
}

inline void surface(const classinput& in, classresult& out) { out.surface = in.surface; }

void loop(const classinput& in, classresult& out);
void tunnel(const classinput& in, classresult& out);
void pipeentrance(const classinput& in, classresult& out);
void pipe(const classinput& in, classresult& out, bool half);
void cornerclimb(const classinput& in, classresult& out, bool left);
void barriers(const classinput& in, classresult& out);
void corkscrew(const classinput& in, classresult& out);
// The buildings, classes 65 to 70.
void solid(uint8_t geometryclass, const classinput& in, classresult& out);

}  // namespace race::geometry::classes
