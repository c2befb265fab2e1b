/*
 * Decides, for a point in a piece's own frame, which surface, plane and wall the ground query
 * gets, using a test picked by the piece's class number. Control enters at runclass, which makes
 * the short tests itself and passes the others to the helpers above it or to the structure
 * classes. A test writes just the fields it decides, so the caller must hand in a result already
 * at its defaults. Where walls are concerned, the previous point usually tells from which side the
 * piece was entered or left.
 */
#include "race/geometry.h"

#include "engine/fixmath.h"
#include "race/geometryclasses.h"

namespace race::geometry {
namespace {

using engine::fixmath::cosine;
using engine::fixmath::fixmul;
using engine::fixmath::length2d;
using engine::fixmath::polarangle;
using engine::fixmath::sine;

using engine::fixmath::wrap16;
using namespace race::geometry::classes;

void sidewall(int16_t by, classresult& out) { out.wall = by >= 0 ? 101 : 100; }

// Plain, curved and forked roads.
bool oncurve(int16_t t, int16_t r) {
  // The bend turns about the corner (-512, -512) with a middle radius of 512, so distances 393 to
  // 631 give a lane about 120 wide on either side.
  uint16_t d = length2d(wrap16(t + 512), wrap16(r + 512));
  return d >= 393 && d < 632;
}
bool onbigcurve(int16_t t, int16_t r) {
  uint16_t d = length2d(wrap16(t + 1024), wrap16(r + 1024));
  return d >= 1417 && d < 1656;
}

void chicane(classinput in, classresult& out) {
  surface(in, out);
  if (in.t > 0) {
    in.t = wrap16(-in.t);
    in.r = wrap16(-in.r);
  }
  if (onbigcurve(in.t, in.r)) surface(in, out);
}

// The road's edges on |t| are interpolated along r between the breakpoints in B. At r = 251,
// halfway from 168 to 334, inner is 60 and outer 336, so road lies strictly between them. Nearer
// the middle, from r = 0 on, plane 1 applies and the surface stays as the caller set it.
void waterramp(const classinput& in, classresult& out) {
  static constexpr int16_t B[7] = {-512, -334, -168, 0, 168, 334, 1000};
  static constexpr int16_t I[7] = {0, 0, 0, 0, 0, 120, 120};
  static constexpr int16_t O[7] = {120, 168, 216, 264, 312, 360, 360};
  int k = 1;
  while (k < 6 && B[k] < in.r) ++k;
  int16_t inner = interpolate(I[k - 1], I[k], in.r, B[k - 1], B[k]);
  int16_t outer = interpolate(O[k - 1], O[k], in.r, B[k - 1], B[k]);
  if (inner < in.n && in.n < outer) {
    surface(in, out);
  } else if (in.r >= 0 && in.n < 121) {
    out.plane = 1;
    if (in.r < 334) {
      out.wall = in.u < 0 ? 189 : 187;
    } else if (in.u < -119) {
      out.wall = 188;
    } else if (in.u >= 120) {
      out.wall = 186;
    }
  }
}

void waterroad(const classinput& in, classresult& out) {
  if (in.n >= 361) return;
  if (in.n < 121) {
    out.plane = 1;
    if (in.u < -119) out.wall = 188;
    else if (in.u >= 120) out.wall = 186;
  } else {
    surface(in, out);
  }
}

// Ramps: rule F.
void rampsurface(const classinput& in, classresult& out) {
  // The previous point decides, so a car that leaves the ramp in this step still gets plane 3, and
  // with it the side wall it is crossing.
  if (abs16(in.u) < 120) {
    out.plane = 3;
    surface(in, out);
    // An end wall that runclass has already set, 102 or 103, takes precedence over the side wall.
    if (out.wall == nowall && in.r >= 0 && in.n >= 120) {
      out.top = 42;
      out.bottom = -12;
      sidewall(in.t, out);
    }
  } else if (out.upper != 0 && in.n < 121) {
    out.plane = 3;
    if (out.wall == nowall) {
      sidewall(in.t, out);
      out.flipped = true;
    }
  }
}

// Elevated roads: rule G.
void elevatedsurface(const classinput& in, classresult& out) {
  if (abs16(in.u) < 121) {
    out.plane = 2;
    surface(in, out);
    // Classes that clear upper before the call get neither these end walls nor the entry from the
    // side below.
    if (out.upper == 1) {
      if (in.v >= 476) out.wall = 103;
      else if (in.v < -475) out.wall = 104;
    }
    // This comes after the end walls, so past both an end and a side the side wall wins.
    if (in.n >= 120) {
      out.top = 42;
      sidewall(in.t, out);
    }
  } else if (out.upper == 1 && in.n < 121) {
    out.plane = 2;
    out.top = 42;
    sidewall(in.u, out);
    out.flipped = true;
  }
}

void elevatedcurve(const classinput& in, classresult& out) {
  if (in.h < 391) return;
  int16_t a0 = wrap16(in.t + 1024), b0 = wrap16(in.r + 1024);
  uint16_t d = length2d(a0, b0);
  int16_t e = wrap16(d - 1536);
  if (d < 1387 || e >= 150) return;
  surface(in, out);
  // The plane is level; only the rails follow the bend.
  out.plane = 2;
  out.upper = 0;
  if (e < -108 || e >= 109) {
    out.top = 42;
    out.bottom = -12;
    int16_t a = wrap16(polarangle(a0, b0) & 255);
    // The quarter turn of 256 angle units is cut into 18 rail pieces, numbered backwards. An angle
    // of 128 gives k = 8, hence wall 131 on the outer rail or 113 on the inner.
    int16_t k = wrap16(17 - ((18 * a) >> 8));
    out.wall = wrap16(k + (e >= 0 ? 123 : 105));
  }
}

void bank(const classinput& in, classresult& out, bool left) {
  static constexpr int16_t C[4] = {-251, -84, 84, 251};
  if (in.n >= 121) return;
  int16_t S = left ? 25 : 35;
  int16_t W = left ? 160 : -672;
  if (left && in.u >= 120) {
    out.wall = 101;
    out.flipped = true;
  } else if (!left && in.u < -119) {
    out.wall = 100;
    out.flipped = true;
  }
  surface(in, out);
  if (in.r < -334) {
    out.plane = S;
    return;
  }
  if (in.r >= 334) {
    out.plane = wrap16(S + 9);
    return;
  }
  int j = in.r < -168 ? 0 : in.r < 0 ? 1 : in.r < 168 ? 2 : 3;
  // Between the flat ends S and S + 9 lie four strips of two planes each, split by a slanted line
  // through the strip's midpoint C[j]. For the left bank at r = 100, j is 2 and the plane 30, or
  // 31 beyond the line.
  out.plane = wrap16(S + 1 + 2 * j);
  if (wrap16(fixmul(sine(W), wrap16(in.r - C[j])) + fixmul(cosine(W), in.t)) >= 1) ++out.plane;
}

void bankedcurve(const classinput& in, classresult& out) {
  int16_t a0 = wrap16(in.t + 1024), b0 = wrap16(in.r + 1024);
  uint16_t d = length2d(a0, b0);
  int16_t e = wrap16(d - 1536);
  if (d < 1417 || e >= 126) return;
  int16_t a = wrap16(polarangle(a0, b0) & 255);
  int16_t q = wrap16((18 * a) >> 8);
  // The 18 steps of the quarter turn take planes 24 down to 7; an angle of 128 gives q = 9 and
  // plane 15.
  out.plane = wrap16(24 - q);
  surface(in, out);
  if (e >= 103) {
    out.wall = wrap16(17 - q + 123);
    out.flipped = true;
    out.upper = 0;
  }
}

}  // namespace

void runclass(uint8_t geometryclass, const classinput& in, classresult& out) {
  switch (geometryclass) {
    case 0:
    case 1:
      roadclass(geometryclass == 0, in.t, in.r, in.surface, in.clockwaiting, out);
      break;
    case 2:
      if (oncurve(in.t, in.r)) surface(in, out);
      break;
    case 3:
      if (onbigcurve(in.t, in.r)) surface(in, out);
      break;
    case 4:
      chicane(in, out);
      break;
    case 5: {
      classinput mirrored = in;
      mirrored.t = wrap16(-in.t);
      chicane(mirrored, out);
      break;
    }
    case 6:
      if (onstraight(in) || oncurve(in.t, in.r)) surface(in, out);
      break;
    case 7:
      if (onstraight(in) || oncurve(wrap16(-in.t), in.r)) surface(in, out);
      break;
    case 8:
      if ((in.t >= 392 && in.t <= 632) || onbigcurve(in.t, in.r)) surface(in, out);
      break;
    case 9:
      if ((in.t >= -632 && in.t <= -392) || onbigcurve(wrap16(-in.t), in.r)) surface(in, out);
      break;
    case 10:
      waterramp(in, out);
      break;
    case 11:
      waterroad(in, out);
      break;
    case 12:
      if (in.n < 120 || in.p < 120) surface(in, out);
      break;
    case 16:
      // The previous point beyond the middle and this one not means the end face was crossed. It
      // must be set before rampsurface, which looks at the wall.
      if (in.r > 0) out.upper = 0;
      else if (in.v >= 0) out.wall = 102;
      rampsurface(in, out);
      break;
    case 17:
      if (in.v >= 476) out.wall = 103;
      rampsurface(in, out);
      break;
    case 18:
    case 19:
      // Below 391 the point is under the deck, and the result stays untouched.
      if (in.h < 391) break;
      out.upper = 0;
      elevatedsurface(in, out);
      break;
    case 20:
      elevatedsurface(in, out);
      break;
    case 21:
      elevatedcurve(in, out);
      break;
    case 22:
      // One piece, two levels: the deck runs along r, while the road beneath crosses it along t.
      if (in.h >= 391) {
        out.upper = 0;
        elevatedsurface(in, out);
      } else if (in.p <= 120) {
        surface(in, out);
      }
      break;
    case 23:
    case 24:
      bank(in, out, geometryclass == 23);
      break;
    case 25:
      if (in.n < 121) {
        surface(in, out);
        out.plane = 6;
        if (in.u >= 120) {
          out.wall = 101;
          out.flipped = true;
        }
      }
      break;
    case 26:
      bankedcurve(in, out);
      break;
    case 27:
      loop(in, out);
      break;
    case 28:
      tunnel(in, out);
      break;
    case 29:
      pipeentrance(in, out);
      break;
    case 30:
    case 31:
      pipe(in, out, geometryclass == 31);
      break;
    case 32:
    case 33:
      cornerclimb(in, out, geometryclass == 32);
      break;
    case 34:
      barriers(in, out);
      break;
    case 35:
      corkscrew(in, out);
      break;
    default:
      // The range check matters because solid uses the class number less 65 as a table index
      // without testing it.
      if (geometryclass >= 65 && geometryclass <= 70) solid(geometryclass, in, out);
      break;
  }
}

}  // namespace race::geometry
