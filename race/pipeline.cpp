/*
 * Turns 3D shapes into flat screen records for one view and draws them from a list. A frame sets
 * the camera, which empties the list, then adds its objects and finally draws. Adding an object
 * joins its rotation to the camera's, drops it if its bounding vertices are out of view, and takes
 * its primitives through sector masks, near-plane cutting and projection into the list. Camera,
 * clip rectangle and vertex cache are module state, so one object is in work at a time. The
 * quarter-turn matrices must be made once beforehand.
 */
#include "race/pipeline.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/divide.h"
#include "engine/fixmath.h"
#include "engine/memory.h"
#include "platform/modulestate.h"
#include "race/polylist.h"

namespace race::pipeline {
namespace {

namespace fm = engine::fixmath;
namespace s3 = engine::shapes3d;
using fm::screenpoint;
using fm::vector3;

constexpr uint32_t allsectors = 0xFFFFFFFFu;
// One bit for each side of the clip rectangle. ANDing the codes of several points leaves a bit
// only when all lie beyond that same side.
constexpr uint8_t outabove = 1, outbelow = 2, outleft = 4, outright = 8, outall = 15;
constexpr int boundingvertices = 8;

// What addshape knows of one vertex of the object being added.
struct vertexcache {
  // An entry counts as filled when its stamp equals the current generation, so raising the
  // generation empties the cache without clearing it.
  uint32_t stamp[256] = {};
  vector3 camera[256];
  screenpoint screen[256];
  uint8_t outcode[256];
};

struct pipelinestate {
  matrix3 camera{};
  screenrect clip = dirtyrects::fullscreen;
  bool halfsize = false;
  matrix3 quarter[4]{};
  matrix3 lastyaw{};
  angle lastyawangle = 0;
  bool haslastyaw = false;
  matrix3 made{};
  vertexcache cache;
  uint32_t generation = 0;
};
pc::modulestate<pipelinestate> self;

using engine::fixmath::wrap16;
int32_t magnitude(int16_t v) { return std::abs(int32_t{v}); }

// The object being added: its shape's bytes, its matrix and origin.
struct objectview {
  std::span<uint8_t, pc::memorysize> memory;
  const s3::shape3drecord& shape;
  matrix3 matrix;
  vector3 origin;
  uint32_t cull;
  uint8_t paintset;
  const drawobject& object;

  uint8_t byteat(pc::farptr p) const { return memory[pc::linear(p)]; }
  uint16_t wordat(pc::farptr p) const { return static_cast<uint16_t>(byteat(p) | (byteat(p + 1) << 8)); }
  uint32_t dwordat(pc::farptr p) const { return wordat(p) | (static_cast<uint32_t>(wordat(p + 2)) << 16); }
  vector3 vertex(int i) const {
    pc::farptr v = shape.vertices + 6 * i;
    vector3 p{wrap16(wordat(v)), wrap16(wordat(v + 2)), wrap16(wordat(v + 4))};
    if (self.halfsize) p = {wrap16(p.x >> 1), wrap16(p.y >> 1), wrap16(p.z >> 1)};
    return p;
  }
};

uint8_t outcodeof(screenpoint p) {
  const screenrect& c = self.clip;
  uint8_t code = 0;
  if (p.y < c.top) code |= outabove;
  if (p.y > c.bottom) code |= outbelow;
  if (p.x < c.left) code |= outleft;
  if (p.x > c.right) code |= outright;
  return code;
}

bool behind(int i) { return self.cache.camera[i].z < nearplane; }

// Transforms vertex i once per object.
void transform(const objectview& o, int i) {
  vertexcache& c = self.cache;
  if (c.stamp[i] == self.generation) return;
  c.stamp[i] = self.generation;
  vector3 turned;
  fm::rotatevector(o.vertex(i), o.matrix, turned);
  c.camera[i] = {wrap16(turned.x + o.origin.x), wrap16(turned.y + o.origin.y), wrap16(turned.z + o.origin.z)};
  // A vertex nearer than the near plane is not projected, and its screen point and outcode are
  // left over from earlier; callers must ask behind first.
  if (c.camera[i].z < nearplane) return;
  c.screen[i] = fm::projectpoint(c.camera[i]);
  c.outcode[i] = outcodeof(c.screen[i]);
}

// Screen points the near plane cuts into an edge from a corner in front.
screenpoint crossing(int front, int back) {
  vector3 at;
  fm::pointatz(self.cache.camera[front], self.cache.camera[back], at, nearplane);
  return fm::projectpoint(at);
}

bool samepoint(screenpoint a, screenpoint b) { return a.x == b.x && a.y == b.y; }

// Sorts a direction into 32 sectors: 30 and 31 for those steeper than 45 degrees with y below or
// above 0, else 15 slices of the circle, numbered 0..14, or 15..29 when y is above 0. A horizontal
// angle of 512 falls in slice 512 * 15 / 1024 = 7, or 22 with y above 0.
int sector(const vector3& r) {
  if (fm::length2d(r.x, r.z) < magnitude(r.y)) return r.y < 0 ? 30 : 31;
  int h = -fm::polarangle(r.z, wrap16(-r.x)) & 1023;
  int s = h * 15 / 1024;
  return r.y > 0 ? s + 15 : s;
}

uint32_t cullingmask(const drawobject& d, const matrix3& m, const vector3& origin) {
  matrix3 transposed;
  // Transposing a rotation inverts it, so this gives the viewing axis in the object's own frame.
  fm::transposematrix(m, transposed);
  vector3 r;
  fm::rotatevector({0, 0, 4096}, transposed, r);
  const int32_t near = 2 * int32_t{d.radius};
  // A single sector does not fit an object close by, whose parts are seen from differing
  // directions. With a radius of 300, an origin within 600 on both x and z selects all sectors.
  if ((r.y > 0 && d.y < 0) || (magnitude(origin.x) < near && magnitude(origin.z) < near)) return allsectors;
  return 1u << (31 - sector(r));
}

// The bounding vertices: false when the object is certainly out of view.
bool mayshow(const objectview& o) {
  int n = std::min<int>(o.shape.vertexcount, boundingvertices);
  // When vertices 0 and 4 have the same height, the first four are taken to bound the object
  // alone.
  if (n > 4 && o.wordat(o.shape.vertices + 6 * 4 + 2) == o.wordat(o.shape.vertices + 2)) n = 4;
  uint8_t acc = outall;
  bool front = false, back = false;
  for (int i = 0; i < n && acc != 0; ++i) {
    transform(o, i);
    if (behind(i)) {
      back = true;
    } else {
      front = true;
      acc &= self.cache.outcode[i];
    }
  }
  // A common outside bit rejects the object, unless it straddles the near plane with its origin no
  // further sideways than its radius: the vertices behind have no outcode to judge by.
  return acc == 0 || (front && back && magnitude(o.origin.x) <= o.object.radius);
}

// One primitive, seen from the camera: its type, flags, material, vertices.
struct primitive {
  uint8_t type, flags, material;
  int count;
  uint8_t index[10];
  bool facing;  // mask B: facing the viewer from this sector
};

// True for one winding of the screen points, and project shows a one-sided polygon when it holds.
// For (0,0), (10,0), (10,10), d1 is 0 and d2 is -100, so the difference of 100 gives true. Three
// points in one column or row give false.
bool backfacing(screenpoint a, screenpoint b, screenpoint c) {
  if ((a.x == b.x && b.x == c.x) || (a.y == b.y && b.y == c.y)) return false;
  int32_t d1 = wrap16(c.x - b.x) * int32_t{wrap16(a.y - b.y)};
  int32_t d2 = wrap16(a.x - b.x) * int32_t{wrap16(c.y - b.y)};
  return static_cast<int32_t>(static_cast<uint32_t>(d1) - static_cast<uint32_t>(d2)) > 0;
}

int16_t average(int32_t sum, int count) {
  if (count == 2) return wrap16(sum >> 1);
  if (count == 4) return wrap16(sum >> 2);
  if (count == 8) return wrap16(sum >> 3);
  return engine::divide::sdiv(sum, static_cast<int16_t>(count));
}

// Builds the screen record of a primitive; false when it is not shown.
bool project(const primitive& p, polylist::record& r, int32_t& depthsum) {
  const vertexcache& c = self.cache;
  int back = 0;
  uint8_t acc = outall;
  depthsum = 0;
  for (int i = 0; i < p.count; ++i) {
    if (behind(p.index[i])) ++back;
    else acc &= c.outcode[p.index[i]];
    depthsum += c.camera[p.index[i]].z;
  }
  // With some vertices behind, the outcodes of the rest cannot rule the primitive out, as the cut
  // edges may still cross the view; polygons are judged again after cutting.
  if (back == p.count || (back == 0 && acc != 0)) return false;
  auto put = [&r](screenpoint s) { r.points[r.count++] = s; };
  r.count = 0;
  if (p.type >= s3::firstpolygon && p.type <= s3::lastpolygon) {
    r.kind = polygonkind;
    if (back == 0) {
      for (int i = 0; i < p.count; ++i) put(c.screen[p.index[i]]);
    } else {
      // Starting from the last corner closes the outline. Each edge that passes the near plane
      // adds its crossing point, so a triangle with one corner behind becomes up to four points; a
      // crossing on the same pixel as its front corner is left out.
      int previous = p.index[p.count - 1];
      for (int i = 0; i < p.count; ++i) {
        const int corner = p.index[i];
        if (behind(corner) && !behind(previous)) {
          screenpoint x = crossing(previous, corner);
          if (!samepoint(x, c.screen[previous])) put(x);
        } else if (!behind(corner)) {
          if (behind(previous)) {
            screenpoint x = crossing(corner, previous);
            if (!samepoint(x, c.screen[corner])) put(x);
          }
          put(c.screen[corner]);
        }
        previous = corner;
      }
      acc = outall;
      for (int i = 0; i < r.count; ++i) acc &= outcodeof(r.points[i]);
    }
    if (r.count == 0 || acc != 0) return false;
    bool shown = (p.flags & s3::bothsides) || p.facing ||
                 (r.count >= 3 && backfacing(r.points[0], r.points[1], r.points[2]));
    return shown;
  }
  switch (p.type) {
    case s3::linetype: {
      r.kind = linekind;
      const int a = p.index[0], b = p.index[1];
      put(behind(a) ? crossing(b, a) : c.screen[a]);
      put(behind(b) ? crossing(a, b) : c.screen[b]);
      return true;
    }
    case s3::spheretype: {
      if (back) return false;
      r.kind = spherekind;
      const vector3& centre = c.camera[p.index[0]];
      const vector3& rim = c.camera[p.index[1]];
      const vector3 d{wrap16(centre.x - rim.x), wrap16(centre.y - rim.y), wrap16(centre.z - rim.z)};
      put(c.screen[p.index[0]]);
      r.radius = fm::scalex(fm::length3d(d), static_cast<uint16_t>(centre.z));
      r.count = 2;
      return true;
    }
    case s3::wheeltype: {
      if (back) return false;
      r.kind = wheelkind;
      static constexpr int front[4] = {0, 1, 2, 3}, rear[4] = {3, 4, 5, 0};
      const screenpoint* s = c.screen;
      // The winding of the first three points tells which face of the wheel is seen. Either order
      // puts vertices 0 and 3 at places 0 and 3 of the record, in one order or the other, and
      // growby relies on that.
      const bool near = backfacing(s[p.index[0]], s[p.index[1]], s[p.index[2]]);
      for (int k : near ? front : rear) put(s[p.index[k]]);
      // Four times one depth, to match the divisor in depthcount: a z of 500 sums to 2000 and
      // averages back to 500.
      depthsum = 4 * int32_t{c.camera[p.index[near ? 0 : 3]].z};
      auto distance = [&r](int k) {
        return fm::length2d(wrap16(r.points[k].x - r.points[0].x), wrap16(r.points[k].y - r.points[0].y));
      };
      r.radius = std::max(distance(1), distance(2));
      return true;
    }
    case s3::pointtype:
      r.kind = pointkind;
      put(c.screen[p.index[0]]);
      return true;
    default:
      return false;
  }
}

int depthcount(const primitive& p) {
  if (p.type == s3::spheretype) return 2;
  if (p.type == s3::wheeltype) return 4;
  return p.count;
}

void growby(screenrect& rect, const polylist::record& r) {
  if (r.kind == spherekind || r.kind == wheelkind) {
    const int16_t d = r.kind == spherekind ? wrap16(r.radius) : wrap16(r.radius + 1);
    for (int k : {0, r.kind == wheelkind ? 3 : 0}) {
      dirtyrects::extendrect(wrap16(r.points[k].x - d), wrap16(r.points[k].y - d), rect);
      dirtyrects::extendrect(wrap16(r.points[k].x + d), wrap16(r.points[k].y + d), rect);
    }
    return;
  }
  for (int i = 0; i < r.count; ++i) dirtyrects::extendrect(r.points[i].x, r.points[i].y, rect);
}

// Queues one considered primitive: queued, not shown, or the list is full.
enum class outcome { queued, dropped, full };

outcome consider(const objectview& o, const primitive& p) {
  for (int i = 0; i < p.count; ++i) transform(o, p.index[i]);
  polylist::record r{};
  int32_t depthsum = 0;
  if (p.type == s3::hiddentype || !project(p, r, depthsum)) return outcome::dropped;
  r.depth = average(depthsum, depthcount(p));
  r.material = p.material == signalmaterial ? polylist::signal() : p.material;
  if ((o.object.flags & growrect) && o.object.rect) growby(*o.object.rect, r);
  // Followers and objects that keep their order are inserted unsorted, so a follower is not moved
  // away from its leader by its own depth.
  const bool sorted = !(o.object.flags & keeporder) && !(p.flags & s3::follower);
  return polylist::insert(r, sorted) ? outcome::queued : outcome::full;
}

}  // namespace

void initrender() {
  polylist::reserve();
  for (int k = 0; k < 4; ++k) fm::rotationy(self.quarter[k], static_cast<angle>(256 * k));
}

const matrix3& makematrix(angle a1, angle a2, angle a3, int order) {
  matrix3 factors[3];
  int n = 0;
  auto add = [&](const matrix3& m) { factors[n++] = m; };
  matrix3 z, x;
  const bool hasz = (a1 & 1023) != 0, hasx = (a2 & 1023) != 0, hasy = (a3 & 1023) != 0;
  if (hasz) fm::rotationz(z, a1);
  if (hasx) fm::rotationx(x, a2);
  const matrix3* y = nullptr;
  if (hasy) {
    const angle a = static_cast<angle>(a3 & 1023);
    // A multiple of 256 is a quarter turn and comes ready-made, 768 being matrix 3; for other
    // angles the last matrix is kept for a repeat.
    if (a % 256 == 0) {
      y = &self.quarter[a / 256];
    } else {
      if (!self.haslastyaw || self.lastyawangle != a) fm::rotationy(self.lastyaw, a);
      self.lastyawangle = a, self.haslastyaw = true;
      y = &self.lastyaw;
    }
  }
  // Order 1 multiplies y, x, z, any other z, x, y. With all angles negated, one order gives the
  // inverse of the other, which setcamera relies on. Factors with angle 0 are left out.
  if (order == 1) {
    if (hasy) add(*y);
    if (hasx) add(x);
    if (hasz) add(z);
  } else {
    if (hasz) add(z);
    if (hasx) add(x);
    if (hasy) add(*y);
  }
  if (n == 0) {
    self.made = {{fm::one, 0, 0, 0, fm::one, 0, 0, 0, fm::one}};
    return self.made;
  }
  self.made = factors[0];
  for (int i = 1; i < n; ++i) {
    matrix3 product;
    fm::multiplymatrix(self.made, factors[i], product);
    self.made = product;
  }
  return self.made;
}

void setmaterials(const uint16_t* colour, const uint16_t* second, const uint16_t* kind, const uint16_t* pattern) {
  polylist::setmaterials(colour, second, kind, pattern);
}

void setsignal(uint8_t material) { polylist::setsignal(material); }

int16_t setcamera(angle a1, angle a2, angle a3, const screenrect& view, bool halfsize) {
  polylist::empty();
  // Copied at once, because the second makematrix call below overwrites the shared result.
  self.camera = makematrix(a1, a2, a3, 1);
  self.clip = view;
  self.halfsize = halfsize;
  vector3 ahead;
  // Negated angles in the opposite order undo the camera's rotation, so this is the viewing
  // direction in the world, and its angle is the heading returned, 0..1023.
  fm::rotatevector({0, 0, 10000}, makematrix(wrap16(-a1), wrap16(-a2), wrap16(-a3), 0), ahead);
  return static_cast<int16_t>(fm::polarangle(ahead.x, ahead.z) & 1023);
}

const matrix3& cameramatrix() { return self.camera; }

// Returns queued when at least one primitive went in, invisible when none did, and listfull when
// the list had no room; what was inserted before it filled is not taken back here.
int16_t addshape(const drawobject& d) {
  if (polylist::isfull()) return listfull;
  const s3::shape3drecord& shape = *d.shape;
  objectview o{pc::ram(), shape, {}, {}, allsectors, static_cast<uint8_t>(d.paintset < shape.paintsets ? d.paintset : 0), d};
  fm::multiplymatrix(makematrix(d.roll, d.pitch, d.yaw, 0), self.camera, o.matrix);
  if (d.flags & cameraspace) {
    o.origin = {d.x, d.y, d.z};
  } else {
    fm::rotatevector({d.x, d.y, d.z}, self.camera, o.origin);
    o.cull = cullingmask(d, o.matrix, o.origin);
  }
  // Must come before mayshow, or vertices of the previous object would pass as this one's.
  ++self.generation;
  if (!mayshow(o)) return invisible;
  polylist::beginobject();
  // A primitive is its type, flags, one material per paint set, then its indexes: with 2 paint
  // sets and 4 indexes the stride is 4 and the next one starts 8 bytes on.
  const int stride = 2 + shape.paintsets;
  pc::farptr at = shape.primitives;
  bool anything = false, skipfollowers = false;
  for (int i = 0; i < shape.primitivecount; ++i) {
    primitive p{};
    p.type = o.byteat(at);
    if (p.type == s3::endoflist) break;
    p.flags = o.byteat(at + 1);
    p.count = s3::indexcount(p.type);
    const pc::farptr next = at + stride + p.count;
    const bool follows = p.flags & s3::follower;
    // Followers depend on the last primitive that is not one: if that was not queued they are
    // stepped over, while i still counts so that the masks stay in step.
    if (follows && skipfollowers) {
      at = next;
      continue;
    }
    outcome result = outcome::dropped;
    if (o.dwordat(shape.masksa + 4 * i) & o.cull) {
      p.material = o.byteat(at + 2 + o.paintset);
      for (int k = 0; k < p.count; ++k) p.index[k] = o.byteat(at + stride + k);
      p.facing = (o.dwordat(shape.masksb + 4 * i) & o.cull) != 0;
      result = consider(o, p);
      if (result == outcome::full) return listfull;
    }
    anything |= result == outcome::queued;
    if (!follows) skipfollowers = result != outcome::queued;
    at = next;
  }
  return anything ? queued : invisible;
}

void drawpolylist() { polylist::draw(); }

liststate polylist() { return polylist::state(); }

int listedrecords(queuedrecord* out, int capacity) { return polylist::records(out, capacity); }

}  // namespace race::pipeline
