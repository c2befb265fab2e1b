// The polygon rasterizer: edges are set up (and clipped against the display
// driver's current window), walked into tables of left and right x per row,
// and handed to one of the driver's span fillers. Lines go to the driver's
// line routine with a prepared edge.
#pragma once

#include <cstddef>
#include <cstdint>

#include "drivers/mcga/driver.h"

namespace engine::polygon {

// An edge, as setupedge leaves it for the walkers and the driver's plotline.
struct edgerecord {
  int32_t x;       // start, 16.16
  int32_t y;       // start, 16.16
  int16_t endx;
  int16_t endy;
  uint16_t step;   // minor-axis advance per major step, a 16-bit fraction
  int16_t count;   // major-axis steps to draw; 0 when nothing is visible
  uint16_t colour;
  uint8_t kind;    // the case code below; 255 until set
  uint8_t reject;  // outcode of an invisible edge
  int16_t leftbefore, leftafter, rightbefore, rightafter;  // rows outside the window
};
static_assert(sizeof(edgerecord) == 28);
static_assert(offsetof(edgerecord, endx) == 8);
static_assert(offsetof(edgerecord, step) == 12);
static_assert(offsetof(edgerecord, count) == 14);
static_assert(offsetof(edgerecord, colour) == 16);
static_assert(offsetof(edgerecord, kind) == 18);
static_assert(offsetof(edgerecord, reject) == 19);
static_assert(offsetof(edgerecord, leftbefore) == 20);

enum edgecase : uint8_t {
  horizontalswapped = 0,
  horizontal = 1,
  vertical = 2,
  diagonalleft = 3,
  diagonalright = 4,
  steepleft = 5,
  steepright = 6,
  flatleft = 7,
  flatright = 8,
  singlepoint = 9,
  unset = 255,
};

enum outcode : uint8_t { outbelow = 8, outabove = 4, outleft = 2, outright = 1 };

struct point {
  int16_t x, y;
};

uint8_t setupedge(int16_t x1, int16_t y1, int16_t x2, int16_t y2, edgerecord* e);
uint8_t setupedgenoclip(int16_t x1, int16_t y1, int16_t x2, int16_t y2, edgerecord* e);
uint16_t steptable(int major, int minor);  // majors 2 to 49

void drawline(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t colour);

void solidpolygon(uint16_t colour, int16_t count, const point* points);
void solidpolygonconvex(uint16_t colour, int16_t count, const point* points);
void ditherpolygon(uint16_t pattern, uint16_t colour, uint16_t second, int16_t count, const point* points);
void stipplepolygon(uint16_t pattern, uint16_t colour, int16_t count, const point* points);

// The points written out behind the count: x1, y1, x2, y2, ...
template <class... xy>
void solidpolygonargs(uint16_t colour, int16_t count, xy... coordinates) {
  const int16_t c[] = {static_cast<int16_t>(coordinates)...};
  point p[sizeof...(xy) / 2];
  for (size_t i = 0; i < sizeof...(xy) / 2; ++i) p[i] = {c[2 * i], c[2 * i + 1]};
  solidpolygon(colour, count, p);
}
template <class... xy>
void solidpolygonargsconvex(uint16_t colour, int16_t count, xy... coordinates) {
  const int16_t c[] = {static_cast<int16_t>(coordinates)...};
  point p[sizeof...(xy) / 2];
  for (size_t i = 0; i < sizeof...(xy) / 2; ++i) p[i] = {c[2 * i], c[2 * i + 1]};
  solidpolygonconvex(colour, count, p);
}

}  // namespace engine::polygon
