/*
 * Turns rectangles, ellipses and wheels into driver fills and polygons. An ellipse outline needs
 * no sine table: sums of the two axis vectors and their fractions give directions, and a constant
 * scales each sum back onto the curve. Half of the points are computed this way and the rest are
 * mirrored through the centre. The wheel routines stack a front rim, an inner ellipse and a
 * shifted back rim in one array, and drawwheel relies on that layout when it cuts the array into
 * tread quads, two half rings and a hub.
 */
#include "engine/primitives.h"

#include "engine/fixmath.h"

namespace engine::primitives {
namespace {

// With 16384 as one, these are 1 / sqrt(1 + t * t) for t = 1, 1/2, 1/4 and 3/4: 0.7071, 0.8944,
// 0.9701 and 0.8. They shorten u + t * v to the length it has on the ellipse.
constexpr int16_t cos45 = 11585;
constexpr int16_t twooverroot5 = 14654;
constexpr int16_t fouroverroot17 = 15895;
constexpr int16_t fourfifths = 13107;

struct vec {
  int16_t x, y;
};

vec operator+(vec a, vec b) { return {static_cast<int16_t>(a.x + b.x), static_cast<int16_t>(a.y + b.y)}; }
vec operator-(vec a, vec b) { return {static_cast<int16_t>(a.x - b.x), static_cast<int16_t>(a.y - b.y)}; }
vec halfof(vec a) { return {static_cast<int16_t>(a.x >> 1), static_cast<int16_t>(a.y >> 1)}; }
vec scaled(vec a, int16_t k) { return {engine::fixmath::fixmul(a.x, k), engine::fixmath::fixmul(a.y, k)}; }

// Writes 2n points. The opposite of point i goes to i + n, so the second half continues the
// outline in order where the first stops.
void mirrored(const screenellipse* e, const vec* d, int n, point* out) {
  vec c{e->cx, e->cy};
  for (int i = 0; i < n; ++i) {
    vec a = c + d[i], b = c - d[i];
    out[i] = {a.x, a.y};
    out[i + n] = {b.x, b.y};
  }
}

}  // namespace

// The corners are inclusive. The sides stop one row short because the bottom row already holds its
// corners: with y1 = 10 and y2 = 14 they cover rows 10 to 13.
void drawrectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t colour) {
  int16_t width = static_cast<int16_t>(x2 - x1 + 1), height = static_cast<int16_t>(y2 - y1);
  if (width > 0) {
    driver::current->fillrect(x1, y1, width, 1, colour);
    driver::current->fillrect(x1, y2, width, 1, colour);
  }
  if (height > 0) {
    driver::current->fillrect(x1, y1, 1, height, colour);
    driver::current->fillrect(x2, y1, 1, height, colour);
  }
}

// XORing a pixel twice restores it, so the sides leave out both corner rows, which the horizontal
// runs have done: with y1 = 10 and y2 = 14 they cover rows 11 to 13.
void xorrectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t colour) {
  int16_t width = static_cast<int16_t>(x2 - x1 + 1), height = static_cast<int16_t>(y2 - y1 - 1);
  if (width > 0) {
    driver::current->xorrect(x1, y1, width, 1, colour);
    driver::current->xorrect(x1, y2, width, 1, colour);
  }
  if (height > 0) {
    driver::current->xorrect(x1, static_cast<int16_t>(y1 + 1), 1, height, colour);
    driver::current->xorrect(x2, static_cast<int16_t>(y1 + 1), 1, height, colour);
  }
}

void ellipsepoints16(const screenellipse* e, point* out) {
  vec u = vec{e->ux, e->uy} - vec{e->cx, e->cy}, v = vec{e->vx, e->vy} - vec{e->cx, e->cy};
  // The order runs from u through v towards -u, which is the first mirrored point. With u = (100,
  // 0) and v = (0, 100) the second entry is (100, 50) scaled to about (89.4, 44.7), again 100 from
  // the centre.
  vec d[8] = {u,
              scaled(u + halfof(v), twooverroot5),
              scaled(u + v, cos45),
              scaled(halfof(u) + v, twooverroot5),
              v,
              scaled(v - halfof(u), twooverroot5),
              scaled(v - u, cos45),
              scaled(halfof(v) - u, twooverroot5)};
  mirrored(e, d, 8, out);
}

void ellipsepoints32(const screenellipse* e, point* out) {
  vec u = vec{e->ux, e->uy} - vec{e->cx, e->cy}, v = vec{e->vx, e->vy} - vec{e->cx, e->cy};
  // Three quarters is made as half plus quarter, which is why u2 + u4 and v2 + v4 go with the
  // factor 4/5.
  vec u2 = halfof(u), v2 = halfof(v), u4 = halfof(u2), v4 = halfof(v2);
  vec d[16] = {u,
               scaled(u + v4, fouroverroot17),
               scaled(u + v2, twooverroot5),
               scaled(u + v2 + v4, fourfifths),
               scaled(u + v, cos45),
               scaled(v + u2 + u4, fourfifths),
               scaled(v + u2, twooverroot5),
               scaled(v + u4, fouroverroot17),
               v,
               scaled(v - u4, fouroverroot17),
               scaled(v - u2, twooverroot5),
               scaled(v - u2 - u4, fourfifths),
               scaled(v - u, cos45),
               scaled(v2 + v4 - u, fourfifths),
               scaled(v2 - u, twooverroot5),
               scaled(v4 - u, fouroverroot17)};
  mirrored(e, d, 16, out);
}

void fillellipse(const screenellipse* e, uint16_t colour) {
  point p[32];
  ellipsepoints32(e, p);
  polygon::solidpolygonconvex(colour, 32, p);
}

// The inner ellipse shares the centre and has both axes scaled, so out[i + 16] lies in the same
// direction as out[i]. drawwheel depends on that pairing.
void wheelellipses(const screenellipse* e, point* out, int16_t innerscale) {
  ellipsepoints16(e, out);
  vec c{e->cx, e->cy};
  vec a = c + scaled(vec{e->ux, e->uy} - c, innerscale), b = c + scaled(vec{e->vx, e->vy} - c, innerscale);
  screenellipse inner{e->cx, e->cy, a.x, a.y, b.x, b.y};
  ellipsepoints16(&inner, out + 16);
}

void wheeloutline(const screenwheel* w, point* out, int16_t innerscale) {
  wheelellipses(&w->front, out, innerscale);
  // The back rim is the front one moved by the distance between the centres, so it needs no axes
  // of its own.
  int16_t dx = static_cast<int16_t>(w->backx - w->front.cx), dy = static_cast<int16_t>(w->backy - w->front.cy);
  for (int i = 0; i < 16; ++i)
    out[32 + i] = {static_cast<int16_t>(out[i].x + dx), static_cast<int16_t>(out[i].y + dy)};
}

void drawwheel(const screenwheel* w, int16_t innerscale, uint16_t tread, uint16_t rim, uint16_t hub) {
  point p[48];
  wheeloutline(w, p, innerscale);
  const point* front = p;
  const point* inner = p + 16;
  const point* back = p + 32;
  // The whole tread goes first, hidden quads included; the rim and hub painted later cover what
  // lies behind the face.
  for (int i = 0; i < 16; ++i) {
    int j = (i + 1) % 16;
    polygon::solidpolygonargsconvex(tread, 4, front[i].x, front[i].y, front[j].x, front[j].y, back[j].x,
                                    back[j].y, back[i].x, back[i].y);
  }
  // The ring has a hole, so it is cut in two at its topmost point and at the one opposite, eight
  // places on. A row then crosses a half in one run.
  int t = 0;
  for (int i = 1; i < 16; ++i)
    if (front[i].y < front[t].y) t = i;
  for (int direction : {1, -1}) {
    point half[18];
    for (int i = 0; i <= 8; ++i) {
      // The outer arc goes in forwards and the inner arc backwards, which closes the outline.
      // Adding 16 keeps the index from going negative: t = 3, direction -1 and i = 8 give 11.
      half[i] = front[(t + direction * i + 16) % 16];
      half[17 - i] = inner[(t + direction * i + 16) % 16];
    }
    polygon::solidpolygonconvex(rim, 18, half);
  }
  polygon::solidpolygonconvex(hub, 16, inner);
}

}  // namespace engine::primitives
