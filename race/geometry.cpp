#include "race/geometry.h"

#include "engine/fixmath.h"

namespace race::geometry {
namespace {

using engine::fixmath::cosine;
using engine::fixmath::fixmul;
using engine::fixmath::length2d;
using engine::fixmath::polarangle;
using engine::fixmath::sine;

using engine::fixmath::wrap16;
constexpr int16_t abs16(int16_t v) { return v < 0 ? wrap16(-v) : v; }

// Linear interpolation between two table entries; the product in 32 bits,
// the division truncating. Equal entries need no division.
int16_t interpolate(int16_t lo, int16_t hi, int16_t x, int16_t xlo, int16_t xhi) {
  if (lo == hi) return lo;
  return wrap16(lo + (static_cast<int32_t>(hi - lo) * (x - xlo)) / (xhi - xlo));
}

void surface(const classinput& in, classresult& out) { out.surface = in.surface; }
void sidewall(int16_t by, classresult& out) { out.wall = by >= 0 ? 101 : 100; }

// Plain, curved and forked roads.
bool onstraight(const classinput& in) { return in.n < 120; }
bool oncurve(int16_t t, int16_t r) {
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
  if (abs16(in.u) < 120) {
    out.plane = 3;
    surface(in, out);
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
    if (out.upper == 1) {
      if (in.v >= 476) out.wall = 103;
      else if (in.v < -475) out.wall = 104;
    }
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
  out.plane = 2;
  out.upper = 0;
  if (e < -108 || e >= 109) {
    out.top = 42;
    out.bottom = -12;
    int16_t a = wrap16(polarangle(a0, b0) & 255);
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
  out.plane = wrap16(24 - q);
  surface(in, out);
  if (e >= 103) {
    out.wall = wrap16(17 - q + 123);
    out.flipped = true;
    out.upper = 0;
  }
}

void loopapproach(const classinput& in, int16_t s, int16_t Z, classresult& out) {
  static constexpr int16_t D[7] = {0, 178, 360, 536, 704, 868, 2000};
  static constexpr int16_t R[7] = {400, 361, 320, 276, 226, 174, 120};
  static constexpr int16_t F[7] = {0, -20, -40, -60, -80, -100, -120};
  int j = 0;
  while (j < 5 && D[j + 1] < s) ++j;
  int16_t right = interpolate(R[j], R[j + 1], s, D[j], D[j + 1]);
  int16_t left = interpolate(F[j], F[j + 1], s, D[j], D[j + 1]);
  if (left <= Z && Z <= right) surface(in, out);
}

void loop(const classinput& in, classresult& out) {
  static constexpr int16_t A[7] = {0, 224, 389, 449, 389, 224, 0};
  static constexpr int16_t E[7] = {-400, -400, -352, -304, -270, -235, -200};
  int16_t s = in.p;
  int16_t Z = in.r >= 0 ? in.t : wrap16(-in.t);
  int16_t S = in.r >= 0 ? 45 : 51;
  if (s > 549) return loopapproach(in, s, Z, out);
  int16_t V = s < 448 ? s : 448;
  int k = 0;
  while (k < 2 && A[k + 1] < V) ++k;
  auto onlane = [&](int seg) {
    int16_t e = interpolate(E[seg], E[seg + 1], V, A[seg], A[seg + 1]);
    return e < Z && Z < e + 400;
  };
  auto drive = [&](int seg) {
    out.plane = wrap16(S + seg);
    surface(in, out);
    out.upper = 0;
  };
  if (in.h >= 525) {
    int kk = 5 - k;
    if (Z < E[5 - k] || Z > E[6 - k] + 400) return;
    bool inside = E[6 - k] < Z && Z < E[5 - k] + 400;
    if (!inside && !onlane(kk)) return;
    return drive(kk);
  }
  if ((k >= 2 && in.h < 100) || Z < E[k] || Z > E[k + 1] + 400) return loopapproach(in, s, Z, out);
  if (!(E[k + 1] < Z && Z < E[k] + 400)) {
    if (E[k] == E[k + 1] || !onlane(k)) return loopapproach(in, s, Z, out);
  }
  drive(k);
}

void tunnelwall(const classinput& in, classresult& out, int16_t inner, int16_t outer, bool right) {
  out.top = 144;
  if (in.v < -511) out.wall = 154;
  else if (in.v >= 512) out.wall = 153;
  else if (right ? in.u < 121 : in.u >= -120) out.wall = inner;
  else if (right ? in.u >= 270 : in.u < -269) out.wall = outer;
}

void tunnel(const classinput& in, classresult& out) {
  if (in.h >= 144 || in.hprevious >= 144) {
    if (in.n < 270) {
      surface(in, out);
      out.plane = 133;
    }
    return;
  }
  if (in.n < 120) surface(in, out);
  if (in.t >= 120 && in.t < 271) tunnelwall(in, out, 152, 150, true);
  else if (in.t >= -270 && in.t < -119) tunnelwall(in, out, 151, 149, false);
}

void pipeentrance(const classinput& in, classresult& out) {
  if (abs16(in.u) >= 115 && in.n <= 164) {
    out.top = 151;
    out.wall = in.u > 0 ? 159 : 160;
    return;
  }
  if (in.n >= 115 || in.h >= 171) return;
  surface(in, out);
  if (in.n < 31) {
    out.plane = 70;
    return;
  }
  int16_t z0, a;
  if (in.t < -84) out.plane = 73, z0 = -100, a = -5;
  else if (in.t < 0) out.plane = 71, z0 = -57, a = -8;
  else if (in.t <= 84) out.plane = 75, z0 = 57, a = 8;
  else out.plane = 77, z0 = 100, a = 5;
  if (wrap16(fixmul(sine(a), in.r) + fixmul(cosine(a), wrap16(in.t - z0))) < 0) ++out.plane;
}

void pipe(const classinput& in, classresult& out, bool half) {
  if (abs16(in.u) >= 164 && in.n <= 164) {
    out.top = 151;
    out.wall = in.u > 0 ? 155 : 156;
    return;
  }
  if (in.n >= 164 || in.h >= 265) return;
  if (in.n < 130) surface(in, out);
  bool high = in.h >= 152;
  if (half && !high && in.n < 85 && in.p < 76) {
    out.plane = 69;
    if (in.v < -74) out.wall = 157;
    else if (in.v >= 75) out.wall = 158;
  } else if (in.h < 89 || high) {
    if (in.n < 31) out.plane = high ? 63 : 57;
    else if (in.t < -84) out.plane = high ? 61 : 59;
    else if (in.t < 0) out.plane = high ? 62 : 58;
    else if (in.t < 85) out.plane = high ? 64 : 68;
    else out.plane = high ? 65 : 67;
  } else {
    out.plane = in.t >= 0 ? 66 : 60;
  }
}

void cornerclimb(const classinput& in, classresult& out, bool left) {
  int16_t U = left ? 79 : 105;
  int16_t V = left ? wrap16(-in.t) : in.t;
  int16_t X = left ? 75 : 25;
  int16_t Y = left ? 50 : 0;
  out.tube = 1;
  if (in.r < 0 && in.h < 100 && V >= 1) {
    if (V >= 393 && V < 632) {
      surface(in, out);
      out.plane = U;
    }
    return;
  }
  if (in.r > 0 && in.h >= 351 && V >= 333 && V < 692) {
    out.top = 42;
    out.bottom = -12;
    out.wall = wrap16((V < 513 ? X : Y) + 24);
    surface(in, out);
    out.plane = wrap16(U + 25);
    out.upper = 0;
    return;
  }
  uint16_t d = length2d(V, in.r);
  if (d < 333 || d >= 692) return;
  int16_t a = polarangle(V, in.r);
  int16_t k = wrap16(((wrap16(256 - a) & 1023) * 24) >> 10);
  out.plane = wrap16(U + k + 1);
  surface(in, out);
  out.upper = 0;
  out.top = 42;
  out.bottom = -12;
  if (d < 422) out.wall = wrap16(X + k);
  else if (d >= 603) out.wall = wrap16(Y + k);
}

void barriers(const classinput& in, classresult& out) {
  if (in.n < 120) surface(in, out);
  if (in.t >= 23 && in.t < 98 && in.r >= -270 && in.r < -241) {
    out.top = 42;
    if (in.v < -271) out.wall = 145;
    else if (in.v >= -240) out.wall = 146;
    else if (in.u < 23) out.wall = 148;
    else if (in.u >= 98) out.wall = 147;
  } else if (in.t >= -97 && in.t < -22 && in.r >= 242 && in.r < 271) {
    out.top = 42;
    if (in.v >= 272) out.wall = 141;
    else if (in.v < 241) out.wall = 142;
    else if (in.u >= -22) out.wall = 143;
    else if (in.u < -97) out.wall = 144;
  }
}

void corkscrew(const classinput& in, classresult& out) {
  static constexpr int16_t G[12] = {0, -94, -187, -280, -373, -466, -559, -652, -745, -838, -931, -1024};
  static constexpr int16_t H[12] = {0, 1024, 931, 838, 745, 652, 559, 466, 373, 280, 187, 94};
  if (in.n >= 150 || in.h >= 265) return;
  surface(in, out);
  bool high = in.h >= 152;
  int k;
  if (in.h >= 89 && !high) k = in.t >= 0 ? 9 : 3;
  else if (in.n < 31) k = high ? 6 : 0;
  else if (in.t < -84) k = high ? 4 : 2;
  else if (in.t < 0) k = high ? 5 : 1;
  else if (in.t < 85) k = high ? 7 : 11;
  else k = high ? 8 : 10;
  if (k != 0 && G[k] < in.r && in.r < H[k]) out.plane = wrap16(k + 57);
  if (out.plane == 0 && in.p < 512) {
    out.wall = 185;
    out.tube = 1;
    out.top = 117;
  }
}

// Buildings: the walls are chosen by where the previous point lies.
struct solidobject {
  int16_t tlow, thigh;  // t range, inclusive low, exclusive high
  int16_t depth;        // P < depth
  int16_t top;
  int16_t vlow, vhigh;  // v < vlow: wall0, v >= vhigh: wall1
  int16_t ufirst;       // first test on u
  bool ufirstbelow;     // true: u < ufirst, false: u >= ufirst
  int16_t usecond;
  bool usecondbelow;
  int16_t walls[4];     // v low, v high, first u, second u
};

constexpr solidobject solids[6] = {
    {-150, 151, 151, 425, -149, 150, 150, false, -149, true, {161, 162, 163, 164}},   // 65 barn
    {-200, 261, 81, 230, -79, 80, -199, true, 260, false, {165, 168, 166, 167}},     // 66 fuel station
    {-180, 181, 101, 248, -99, 100, -179, true, 180, false, {169, 172, 171, 170}},   // 67 restaurant
    {-200, 201, 201, 550, -199, 200, -199, true, 200, false, {173, 174, 175, 176}},  // 68 office
    {-114, 115, 115, 495, -113, 114, -113, true, 114, false, {180, 178, 177, 179}},  // 69 windmill
    {-170, 261, 111, 230, -109, 110, -169, true, 260, false, {181, 184, 183, 182}},  // 70 boat
};

bool uside(int16_t u, int16_t bound, bool below) { return below ? u < bound : u >= bound; }

void solid(const classinput& in, classresult& out, const solidobject& o) {
  if (in.t < o.tlow || in.t >= o.thigh || in.p >= o.depth) return;
  out.top = o.top;
  if (in.v < o.vlow) out.wall = o.walls[0];
  else if (in.v >= o.vhigh) out.wall = o.walls[1];
  else if (uside(in.u, o.ufirst, o.ufirstbelow)) out.wall = o.walls[2];
  else if (uside(in.u, o.usecond, o.usecondbelow)) out.wall = o.walls[3];
}

// Every class but the plain road and the start line.
[[gnu::noinline]] void runotherclass(uint8_t geometryclass, const classinput& in, classresult& out) {
  switch (geometryclass) {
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
      if (geometryclass >= 65 && geometryclass <= 70) solid(in, out, solids[geometryclass - 65]);
      break;
  }
}

}  // namespace

// The plain road, by far the most common, is tested without a frame.
void runclass(uint8_t geometryclass, const classinput& in, classresult& out) {
  switch (geometryclass) {
    case 0:
      if (in.clockwaiting && in.t > 0) out.plane = in.r < -380 ? 131 : in.r < -300 ? 132 : out.plane;
      [[fallthrough]];
    case 1:
      if (onstraight(in)) surface(in, out);
      break;
    default:
      runotherclass(geometryclass, in, out);
      break;
  }
}

}  // namespace race::geometry
