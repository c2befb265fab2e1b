// Shapes drawn from primitives: rectangle outlines, filled ellipses of 16 or
// 32 points, and the car wheels (tread, rim and hub).
#pragma once

#include <cstdint>

#include "engine/polygon.h"

namespace engine::primitives {

// Centre, then the end points of two axes (which need not be upright).
struct screenellipse {
  int16_t cx, cy;
  int16_t ux, uy;
  int16_t vx, vy;
};
static_assert(sizeof(screenellipse) == 12);

// The front face of a wheel and the centre of its back face.
struct screenwheel {
  screenellipse front;
  int16_t backx, backy;
};
static_assert(sizeof(screenwheel) == 16);

using polygon::point;

void drawrectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t colour);
void xorrectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t colour);
void ellipsepoints16(const screenellipse* e, point* out);
void ellipsepoints32(const screenellipse* e, point* out);
void fillellipse(const screenellipse* e, uint16_t colour);
void wheelellipses(const screenellipse* e, point* out, int16_t innerscale);  // 32 points
void wheeloutline(const screenwheel* w, point* out, int16_t innerscale);     // 48 points
void drawwheel(const screenwheel* w, int16_t innerscale, uint16_t tread, uint16_t rim, uint16_t hub);

}  // namespace engine::primitives
