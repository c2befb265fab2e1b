// The race resource "game" with the ground's surface planes ("plan") and
// walls ("wall"). Both follow from the piece geometry the ground query tests
// (see data/src/track/README.md): each plane and wall is defined once in its
// piece's own frame, and the four plane indices 4p + k of plane p are that
// plane turned by the piece orientations 0, 768, 512 and 256.
#include <array>
#include <cmath>
#include <vector>

#include "datagen.h"
#include "gameitems.h"
#include "resources.h"

namespace datagen {
namespace {

constexpr double pi = 3.14159265358979323846;
constexpr int planenumbers = 134;
constexpr int wallnumbers = 190;
constexpr double normallength = 8192;

struct vec {
  double x, y, z;
};

// A plane in the piece's frame: a point on it (relative to the reference
// point and the base height) and its upward normal.
struct plane {
  vec origin{0, 0, 0};
  vec normal{0, 1, 0};
};

// A surface rising by dhdx along x and dhdz along z, through (x, y, z).
plane tilted(double x, double y, double z, double dhdx, double dhdz) {
  return {{x, y, z}, {-dhdx, 1, -dhdz}};
}

// The inside of a tube or loop: the normal points from the surface point
// towards the centre.
plane inward(vec point, vec centre) {
  return {point, {centre.x - point.x, centre.y - point.y, centre.z - point.z}};
}

// Ground query angles: polarangle(a, b) is measured from +b towards +a.
double units(double radians) { return radians * 512 / pi; }
double radians(double units) { return units * pi / 512; }

std::array<plane, planenumbers> planes() {
  std::array<plane, planenumbers> p{};
  const double ramp = 450.0 / 1024;  // ramps and slopes: 450 up over a cell
  const double bank = 130.0 / 240;   // banked lanes: 130 up across the lane
  p[1] = tilted(0, 16, 0, 0, 0);     // water road deck
  p[2] = tilted(0, 450, 0, 0, 0);    // elevated deck
  p[3] = tilted(0, 225, 0, 0, ramp);
  p[4] = tilted(0, 0, 0, -ramp, ramp);    // outer corner slope, up towards (-x, +z)
  p[5] = tilted(0, 450, 0, -ramp, ramp);  // inner corner slope
  p[6] = tilted(0, 65, 0, bank, 0);       // straight bank, up towards the outer wall
  // Banked 2x2 curve: plane 24 - q for each eighteenth q of the quarter turn.
  for (int q = 0; q < 18; ++q) {
    double a = radians((q + 0.5) * 256 / 18);
    double s = std::sin(a), c = std::cos(a);
    p[24 - q] = tilted(-1024 + 1536 * s, 65, -1024 + 1536 * c, bank * s, bank * c);
  }
  // Bank entries: the bank grows in ninths along the piece (left 25.., right 35..).
  const double bandmiddle[10] = {-423, -251, -251, -84, -84, 84, 84, 251, 251, 423};
  for (int j = 0; j < 10; ++j) {
    double f = j / 9.0;
    p[25 + j] = tilted(0, 65 * f, bandmiddle[j], bank * f, 0);
    p[35 + j] = tilted(0, 65 * f, bandmiddle[j], -bank * f, 0);
  }
  // Loop: a circle of radius 450 about height 524, six segments of 30 degrees
  // on each side of its bottom (r >= 0 from 45, r < 0 from 51).
  for (int k = 0; k < 6; ++k) {
    double phi = pi / 180 * (-75 + 30 * k);
    p[45 + k] = inward({0, 524 + 450 * std::sin(phi), 449 * std::cos(phi)}, {0, 524, 0});
    p[51 + k] = inward({0, 524 + 450 * std::sin(phi), -449 * std::cos(phi)}, {0, 524, 0});
  }
  // Pipe and corkscrew: twelve facets of a tube of radius 120 about height
  // 120, from the bottom (57) round by the right side (68, 67, 66, 65, 64)
  // to the top (63) and down the left (62, 61, 60, 59, 58).
  const int facets[12] = {57, 68, 67, 66, 65, 64, 63, 62, 61, 60, 59, 58};
  for (int i = 0; i < 12; ++i) {
    double theta = pi / 180 * (-90 + 30 * i);
    p[facets[i]] = inward({120 * std::cos(theta), 120 + 120 * std::sin(theta), 0}, {0, 120, 0});
  }
  p[69] = tilted(0, 0, 0, 0, 0);  // half pipe floor
  // Pipe entrance: the floor, then on each side an inner and an outer facet
  // that rise towards the tube's lower side facets over the piece.
  p[70] = tilted(0, 0, 0, 0, 0);
  const struct {
    int number;
    double x, dhdx;
  } entrance[] = {{71, -28, -0.29}, {72, -70, -0.58}, {73, -92, -0.8}, {74, -108, -1.0},
                  {75, 70, 0.58},  {76, 28, 0.29},  {77, 108, 1.0},  {78, 92, 0.8}};
  for (const auto& e : entrance) p[e.number] = tilted(e.x, std::fabs(e.x) * std::fabs(e.dhdx) / 2, 0, e.dhdx, 0);
  // Corner climbs: a start on the ground, 24 segments of a helix of radius
  // 512 climbing 19 a segment, and the top at 450 (left from 79, right from 105).
  for (int side = 0; side < 2; ++side) {
    int u = side == 0 ? 79 : 105;
    double mirror = side == 0 ? -1 : 1;  // V = -t on the left climb, t on the right
    p[u] = tilted(0, 0, 0, 0, 0);
    p[u + 25] = tilted(0, 450, 0, 0, 0);
    const double slope = 19 / (2 * pi * 512 / 24);
    for (int k = 0; k < 24; ++k) {
      double a = radians(256 - (k + 0.5) * 1024 / 24);
      double v = 512 * std::sin(a), r = 512 * std::cos(a);
      // Travel goes the way k grows: the angle falls, (dv, dr) = (-cos, sin).
      double dv = -std::cos(a), dr = std::sin(a);
      p[u + k + 1] = tilted(mirror * v, 19 * (k + 1) + 9.5, r, mirror * slope * dv, slope * dr);
    }
  }
  p[131] = tilted(0, 4, -440, 0, 0);          // start grid
  p[132] = tilted(0, 2, -340, 0, -4.0 / 80);  // its edge down to the road
  p[133] = tilted(0, 165, 0, 0, 0);           // tunnel roof
  return p;
}

int16_t rounded(double v) { return static_cast<int16_t>(std::lround(v)); }

// Local to world directions for a piece orientation, as the ground query
// turns wall origins: 256 (x, z) -> (z, -x); 512 -> (-x, -z); 768 -> (-z, x).
vec turned(vec v, int orientation) {
  switch (orientation) {
    case 256: return {v.z, v.y, -v.x};
    case 512: return {-v.x, v.y, -v.z};
    case 768: return {-v.z, v.y, v.x};
    default: return v;
  }
}

// Rows of rotationz(roll) x rotationx(pitch), fixed14.
void orientationmatrix(double roll, double pitch, bytes& out) {
  double cr = std::cos(roll), sr = std::sin(roll), cp = std::cos(pitch), sp = std::sin(pitch);
  const double m[9] = {cr, sr * cp, sr * sp, -sr, cr * cp, cr * sp, 0, -sp, cp};
  for (double e : m) putle16(out, static_cast<uint16_t>(rounded(e * 16384)));
}

void putplane(const plane& local, int orientation, bytes& out) {
  vec o = turned(local.origin, orientation);
  vec n = turned(local.normal, orientation);
  double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  n = {n.x / length, n.y / length, n.z / length};
  double roll = std::atan2(-n.x, n.y), pitch = std::atan2(-n.z, n.y);
  putle16(out, static_cast<uint16_t>(rounded(units(roll))));
  putle16(out, static_cast<uint16_t>(rounded(units(pitch))));
  for (double c : {o.x, o.y, o.z}) putle16(out, static_cast<uint16_t>(rounded(c)));
  for (double c : {n.x, n.y, n.z}) putle16(out, static_cast<uint16_t>(rounded(c * normallength)));
  orientationmatrix(radians(units(roll)), radians(units(pitch)), out);
}

bytes planitem() {
  // Index 4p + k: k = 0 for orientation 0, 1 for 768, 2 for 512, 3 for 256.
  static constexpr int orientations[4] = {0, 768, 512, 256};
  bytes out;
  std::array<plane, planenumbers> p = planes();
  for (int number = 0; number < planenumbers; ++number)
    for (int k = 0; k < 4; ++k) putplane(number == 0 ? plane{} : p[number], orientations[k], out);
  return out;
}

// A wall in the piece's frame: a point on it and the heading of its line
// (0 along +z, 256 along +x); the record stores minus that heading, as the
// ground query subtracts it from the orientation.
struct wall {
  double x = 0, z = 0;
  double heading = 0;
};
constexpr double alongz = 0, alongx = 256;

// A wall tangent to a circle about (cx, cz) at polar angle a (from +z towards +x).
wall tangent(double cx, double cz, double radius, double a) {
  return {cx + radius * std::sin(radians(a)), cz + radius * std::cos(radians(a)), a + 256};
}

std::array<wall, wallnumbers> walls() {
  std::array<wall, wallnumbers> w{};
  // Corner climbs: outer (radius 632) and inner (392) segments of the turn,
  // then the straight beside the top. Right climb: outer 0.., inner 25..;
  // left climb (mirrored): outer 50.., inner 75...
  for (int side = 0; side < 2; ++side) {
    double mirror = side == 0 ? 1 : -1;
    int outer = side == 0 ? 0 : 50, inner = side == 0 ? 25 : 75;
    for (int k = 0; k < 24; ++k) {
      double a = 256 - (k + 0.5) * 1024 / 24;
      wall o = tangent(0, 0, 632, a), i = tangent(0, 0, 392, a);
      w[outer + k] = {mirror * o.x, o.z, mirror * o.heading};
      w[inner + k] = {mirror * i.x, i.z, mirror * i.heading};
    }
    w[outer + 24] = {mirror * 632, 256, alongz};
    w[inner + 24] = {mirror * 392, 256, alongz};
  }
  w[100] = {-120, 0, alongz};
  w[101] = {120, 0, alongz};
  w[102] = {0, 0, alongx};
  w[103] = {0, 476, alongx};
  w[104] = {0, -476, alongx};
  // Elevated and banked 2x2 curves: eighteen segments, inner edge 105..,
  // outer edge 123.., segment k at the (17 - k)th eighteenth of the turn.
  for (int k = 0; k < 18; ++k) {
    double a = (17 - k + 0.5) * 256 / 18;
    w[105 + k] = tangent(-1024, -1024, 1416, a);
    w[123 + k] = tangent(-1024, -1024, 1656, a);
  }
  // Road with barriers: the faces of its two blocks.
  w[141] = {-60, 271, alongx}, w[142] = {-60, 242, alongx}, w[143] = {-22, 256, alongz}, w[144] = {-97, 256, alongz};
  w[145] = {60, -270, alongx}, w[146] = {60, -241, alongx}, w[147] = {98, -256, alongz}, w[148] = {23, -256, alongz};
  // Tunnel: outer and inner faces of both sides, the mouths.
  w[149] = {-270, 0, alongz}, w[150] = {270, 0, alongz}, w[151] = {-120, 0, alongz}, w[152] = {120, 0, alongz};
  w[153] = {0, 512, alongx}, w[154] = {0, -512, alongx};
  // Pipes: the outside of the tube, the half pipe's ends, the entrance's sides.
  w[155] = {164, 0, alongz}, w[156] = {-164, 0, alongz};
  w[157] = {0, -75, alongx}, w[158] = {0, 75, alongx};
  w[159] = {115, 0, alongz}, w[160] = {-115, 0, alongz};
  // Buildings: south, north, then the side faces, as the ground query names them.
  struct box {
    int south, north, west, east;
    double s, n, wx, ex;
  };
  const box boxes[] = {{161, 162, 164, 163, -150, 150, -150, 150},  // barn
                       {165, 168, 166, 167, -80, 80, -200, 260},    // fuel station
                       {169, 172, 171, 170, -100, 100, -180, 180},  // restaurant
                       {173, 174, 175, 176, -200, 200, -200, 200},  // office
                       {180, 178, 177, 179, -114, 114, -114, 114},  // windmill
                       {181, 184, 183, 182, -110, 110, -170, 260}}; // boat
  for (const box& b : boxes) {
    w[b.south] = {0, b.s, alongx};
    w[b.north] = {0, b.n, alongx};
    w[b.west] = {b.wx, 0, alongz};
    w[b.east] = {b.ex, 0, alongz};
  }
  w[185] = {150, 0, alongz};  // corkscrew tube
  // Water road edges, on the ramp (187, 189) and on the road (186, 188).
  w[186] = {120, 0, alongz}, w[187] = {120, 167, alongz}, w[188] = {-120, 0, alongz}, w[189] = {-120, 167, alongz};
  return w;
}

bytes wallitem() {
  bytes out;
  for (const wall& w : walls()) {
    putle16(out, static_cast<uint16_t>(rounded(-w.heading) & 1023));
    putle16(out, static_cast<uint16_t>(rounded(w.x)));
    putle16(out, static_cast<uint16_t>(rounded(w.z)));
  }
  return out;
}

void writegame(const context& c) {
  std::vector<resources::item> items{{"plan", planitem()}, {"wall", wallitem()}};
  for (resources::item& i : gameitems::raceitems(c)) items.push_back(std::move(i));
  writefile(c, "game.res", resources::resourcedir(items));
}

const writer game("game", 30, writegame);

}  // namespace
}  // namespace datagen
