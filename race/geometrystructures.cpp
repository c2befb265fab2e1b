// The ground classes of the pieces that are more than a road: the loop, the
// tunnel, the pipes, the corner climbs, the barriers, the corkscrew and the
// buildings.
#include "engine/fixmath.h"
#include "race/geometryclasses.h"

namespace race::geometry::classes {

using engine::fixmath::cosine;
using engine::fixmath::fixmul;
using engine::fixmath::length2d;
using engine::fixmath::polarangle;
using engine::fixmath::sine;
using engine::fixmath::wrap16;

namespace {

// The lane narrows and shifts sideways with the distance s from the middle. At s = 448, halfway
// between 360 and 536, it reaches from -50 to 298, both edges included.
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

}  // namespace

// Both halves share one set of tables: for negative r, Z is t with its sign turned, and the planes
// start at 51 instead of 45. With r = -300, t = 100 and h = 200, Z is -100 and k is 1, giving
// plane 52; at h = 600 the segment is 4 and the plane 55.
void loop(const classinput& in, classresult& out) {
  static constexpr int16_t A[7] = {0, 224, 389, 449, 389, 224, 0};
  static constexpr int16_t E[7] = {-400, -400, -352, -304, -270, -235, -200};
  int16_t s = in.p;
  int16_t Z = in.r >= 0 ? in.t : wrap16(-in.t);
  int16_t S = in.r >= 0 ? 45 : 51;
  if (s > 549) return loopapproach(in, s, Z, out);
  // Capping at 448 keeps V inside the third segment, which ends at 449, for points slightly beyond
  // the loop's widest part.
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
    // The upper half runs back through the same distances, so segment k below has 5 - k above it.
    int kk = 5 - k;
    if (Z < E[5 - k] || Z > E[6 - k] + 400) return;
    // The lane is 400 wide and slants within a segment. Points inside at both ends of the segment
    // are accepted at once; just those near a slanted edge need the interpolation in onlane.
    bool inside = E[6 - k] < Z && Z < E[5 - k] + 400;
    if (!inside && !onlane(kk)) return;
    return drive(kk);
  }
  // Low down in the outermost segment, or off the lane, the point may still be on the road leading
  // in, so the approach test gets it.
  if ((k >= 2 && in.h < 100) || Z < E[k] || Z > E[k + 1] + 400) return loopapproach(in, s, Z, out);
  if (!(E[k + 1] < Z && Z < E[k] + 400)) {
    if (E[k] == E[k + 1] || !onlane(k)) return loopapproach(in, s, Z, out);
  }
  drive(k);
}

namespace {

// The end faces are tested before the sides. If the previous point was already within the wall's
// thickness, no wall is chosen, but top is still raised.
void tunnelwall(const classinput& in, classresult& out, int16_t inner, int16_t outer, bool right) {
  out.top = 144;
  if (in.v < -511) out.wall = 154;
  else if (in.v >= 512) out.wall = 153;
  else if (right ? in.u < 121 : in.u >= -120) out.wall = inner;
  else if (right ? in.u >= 270 : in.u < -269) out.wall = outer;
}

}  // namespace

void tunnel(const classinput& in, classresult& out) {
  // The previous height counts too, so a car sinking through the roof in this step is still held
  // to be on top of it.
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
  // This tests the previous point, so it catches a car coming in through the side from outside.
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
  // Each range of t holds two planes, parted by a slightly tilted line through z0. At t = -70 and
  // r = 0 the point lies below z0 = -57, so plane 71 becomes 72.
  if (wrap16(fixmul(sine(a), in.r) + fixmul(cosine(a), wrap16(in.t - z0))) < 0) ++out.plane;
}

// Twelve planes, 57 to 68, go round the pipe: 57 is the floor, 60 the side at negative t, 63 the
// top and 66 the other side. Height picks the lower, middle or upper part, then t picks the plane.
void pipe(const classinput& in, classresult& out, bool half) {
  if (abs16(in.u) >= 164 && in.n <= 164) {
    out.top = 151;
    out.wall = in.u > 0 ? 155 : 156;
    return;
  }
  if (in.n >= 164 || in.h >= 265) return;
  if (in.n < 130) surface(in, out);
  bool high = in.h >= 152;
  // The obstacle's plane 69 replaces the pipe's own in the middle of the piece, so this must be
  // tested before the ring.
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

// Negating t for the left version lets both directions share the tests, with their own plane and
// wall numbers. The low entry and the high exit are handled first, because the ring test looks at
// distance and angle but not at height.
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
  // A full turn of 1024 angle units is divided into 24 sectors. Angle 0 gives k = 6, so the plane
  // is 86 on the left climb and 112 on the right.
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
    // The faces across r are tried first: from t = 110, r = -300 the wall is 145, although the
    // previous point was also beyond the side at 98.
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
  // The sectors are numbered as in the pipe, but each exists only between its own limits on r,
  // which shift from sector to sector and so form the twist. Sector 0 never gets a plane here.
  if (k != 0 && G[k] < in.r && in.r < H[k]) out.plane = wrap16(k + 57);
  // This relies on the caller's plane 0. At h = 100, t = 50 and r = 300, sector 9 has already
  // ended at 280, so wall 185 applies.
  if (out.plane == 0 && in.p < 512) {
    out.wall = 185;
    out.tube = 1;
    out.top = 117;
  }
}

namespace {

// Buildings: the walls are chosen by where the previous point lies.
struct solidobject {
  int16_t tlow, thigh;  // t range, inclusive low, exclusive high
  int16_t depth;        // P < depth
  int16_t top;
  // The limits on v and u lie one unit inside the box, so a previous point on its outermost row
  // still counts as outside and finds a wall.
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

}  // namespace

// The class must be 65 to 70. For class 66, a step from t = -300 to -150 at r = 0 passes both
// tests on v, then meets u < -199 and gives wall 166. A previous point deeper inside the box
// leaves the wall unset.
void solid(uint8_t geometryclass, const classinput& in, classresult& out) {
  const solidobject& o = solids[geometryclass - 65];
  if (in.t < o.tlow || in.t >= o.thigh || in.p >= o.depth) return;
  out.top = o.top;
  if (in.v < o.vlow) out.wall = o.walls[0];
  else if (in.v >= o.vhigh) out.wall = o.walls[1];
  else if (uside(in.u, o.ufirst, o.ufirstbelow)) out.wall = o.walls[2];
  else if (uside(in.u, o.usecond, o.usecondbelow)) out.wall = o.walls[3];
}

}  // namespace race::geometry::classes
