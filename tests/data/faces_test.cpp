// The faces of every generated 3D shape show the side they were made to:
// the race's pipeline tells front from back by the turn of a face's first
// three corners on screen, so those three must make a triangle that rounding
// to whole pixels cannot turn over while the face itself is still large.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/memory.h"
#include "engine/resources.h"
#include "engine/shapes3d.h"
#include "platform/machine.h"
#include "tests/support/samplegame.h"

namespace {

namespace s3 = engine::shapes3d;

using point = std::array<double, 3>;

point minus(point a, point b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
point cross(point a, point b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }
double dot(point a, point b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double length(point a) { return std::sqrt(dot(a, a)); }

// How far c lies from the line through a and b.
double offline(point a, point b, point c) {
  const double l = length(minus(b, a));
  return l > 0 ? length(cross(minus(b, a), minus(c, a))) / l : length(minus(c, a));
}

// The width of a convex face: its narrowest extent, found with one side
// lying on an edge.
double width(const std::vector<point>& c) {
  double narrowest = 1e9;
  for (size_t i = 0; i < c.size(); ++i) {
    double extent = 0;
    for (const point& p : c) extent = std::max(extent, offline(c[i], c[(i + 1) % c.size()], p));
    narrowest = std::min(narrowest, extent);
  }
  return narrowest;
}

// The triangle's lowest height, over its longest side.
double thickness(point a, point b, point c) {
  const double longest = std::max({length(minus(b, a)), length(minus(c, b)), length(minus(a, c))});
  return longest > 0 ? length(cross(minus(b, a), minus(c, a))) / longest : 0;
}

point normal(const std::vector<point>& c) {
  point n{};
  for (size_t i = 0; i < c.size(); ++i) {
    const point k = cross(c[i], c[(i + 1) % c.size()]);
    n = {n[0] + k[0], n[1] + k[1], n[2] + k[2]};
  }
  return n;
}

struct face {
  std::string shape, where;
  std::vector<point> corners;
};

std::vector<face> facesof(const char* file) {
  const pc::farptr shapes = s3::open3dshapes(file);
  std::vector<face> out;
  const uint16_t n = engine::resources::entrycount(shapes);
  for (uint16_t e = 0; e < n; ++e) {
    char key[5] = {};
    for (int k = 0; k < 4; ++k) key[k] = static_cast<char>(pc::peek8(shapes + engine::resources::namesoffset + 4 * e + k));
    s3::shape3drecord r;
    s3::parseshape3d(engine::resources::entrypointer(shapes, e), r);
    pc::farptr at = r.primitives;
    for (int i = 0; i < r.primitivecount; ++i) {
      const uint8_t type = pc::peek8(at), flags = pc::peek8(at + 1);
      const int count = s3::indexcount(type);
      if (type >= s3::firstpolygon && type <= s3::lastpolygon && !(flags & s3::bothsides)) {
        face f{std::string(file) + " " + key, std::string(file) + " " + key + " primitive " + std::to_string(i), {}};
        for (int k = 0; k < count; ++k) {
          const pc::farptr v = r.vertices + 6 * pc::peek8(at + 2 + r.paintsets + k);
          f.corners.push_back({static_cast<double>(static_cast<int16_t>(pc::peek16(v))),
                               static_cast<double>(static_cast<int16_t>(pc::peek16(v + 2))),
                               static_cast<double>(static_cast<int16_t>(pc::peek16(v + 4)))});
        }
        out.push_back(f);
      }
      at = at + 2 + r.paintsets + count;
    }
  }
  return out;
}

constexpr const char* shapefiles[] = {"game1", "game2", "qxcoun", "qxbull", "qxflea", "qxmule"};

class Faces : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_SAMPLEGAME();
    machine = std::make_unique<pc::scopedmachine>(testsupport::samplegameoptions());
  }
  std::unique_ptr<pc::scopedmachine> machine;
};

point centre(const std::vector<point>& c) {
  point m{};
  for (const point& p : c) m = {m[0] + p[0] / c.size(), m[1] + p[1] / c.size(), m[2] + p[2] / c.size()};
  return m;
}

// Whether p, taken into the plane of the convex face c (normal n), lies inside it.
bool over(const std::vector<point>& c, point n, point p) {
  for (size_t k = 0; k < c.size(); ++k)
    if (dot(n, cross(minus(c[(k + 1) % c.size()], c[k]), minus(p, c[k]))) < 0) return false;
  return true;
}

TEST_F(Faces, EveryFaceTurnsTheWayItsFirstThreeCornersDo) {
  // A face of this width on screen is still a hole worth seeing when it is
  // dropped; its first triangle must then stay over a pixel thick.
  constexpr double seenwidth = 24, pixel = 1.5;
  int faces = 0;
  for (const char* file : shapefiles) {
    engine::memory::initmemory();
    for (const face& f : facesof(file)) {
      ++faces;
      const std::vector<point>& c = f.corners;
      const point n = normal(c), first = cross(minus(c[1], c[0]), minus(c[2], c[0]));
      const double w = width(c), t = thickness(c[0], c[1], c[2]);
      EXPECT_GT(dot(n, first), 0) << f.where << ": its first three corners turn against it";
      for (size_t k = 0; k < c.size(); ++k) {
        const point turn = cross(minus(c[(k + 1) % c.size()], c[k]), minus(c[(k + 2) % c.size()], c[(k + 1) % c.size()]));
        EXPECT_GE(dot(n, turn), 0) << f.where << ": not convex at corner " << (k + 1) % c.size();
      }
      EXPECT_GE(t * seenwidth, pixel * w) << f.where << ": first triangle " << t << " thick on a face " << w << " wide";
    }
  }
  EXPECT_GT(faces, 1000);
}

// A window, a door or a lamp laid on a wall must show the side the wall
// shows; turned the other way it is seen only from inside the wall.
TEST_F(Faces, AFaceLaidOnALargerOneShowsTheSameSide) {
  constexpr double proud = 3;  // how far a face may stand off the one it lies on
  int laid = 0;
  for (const char* file : shapefiles) {
    engine::memory::initmemory();
    const std::vector<face> faces = facesof(file);
    for (const face& small : faces)
      for (const face& large : faces) {
        if (&small == &large || small.shape != large.shape) continue;
        const point a = normal(small.corners), b = normal(large.corners);
        const double la = length(a), lb = length(b);
        if (la >= lb || std::abs(dot(a, b)) < 0.999 * la * lb) continue;
        const point m = centre(small.corners);
        if (std::abs(dot(b, minus(m, large.corners[0]))) > proud * lb || !over(large.corners, b, m)) continue;
        ++laid;
        EXPECT_GT(dot(a, b), 0) << small.where << " at (" << m[0] << ", " << m[1] << ", " << m[2]
                                << ") shows the other side of " << large.where;
      }
  }
  EXPECT_GT(laid, 100);
}

}  // namespace
