#include "model3d.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace datagen::model3d {
namespace {

constexpr double pi = 3.14159265358979323846;
constexpr int sectors = 32;
constexpr int maxcorners = 10;
// A face is culled from a sector only when no viewing direction of that
// sector comes within this of facing it: 90 degrees, the view's half
// diagonal (about 44 at the race's field of view) and some slack.
constexpr double visibleangle = 150;
// A face's first three corners under this part as thick as its thickest
// three in a row are a sliver.
constexpr double sliverstart = 0.5;

vec rounded(vec p) { return {std::round(p.x), std::round(p.y), std::round(p.z)}; }

int16_t word(double v, const std::string& name) {
  if (v < -32768 || v > 32767) fail("3D shape " + name + ": a coordinate past 16 bits");
  return static_cast<int16_t>(v);
}

// Directions spread evenly over the sphere, by the sector they fall in.
const std::array<std::vector<vec>, sectors>& sampledirections() {
  static const std::array<std::vector<vec>, sectors> samples = [] {
    std::array<std::vector<vec>, sectors> s;
    const int n = 20000;
    const double golden = pi * (3 - std::sqrt(5.0));
    for (int i = 0; i < n; ++i) {
      double y = 1 - 2 * (i + 0.5) / n, r = std::sqrt(1 - y * y), a = golden * i;
      vec d{r * std::cos(a), y, r * std::sin(a)};
      s[static_cast<size_t>(sectorof(d))].push_back(d);
    }
    return s;
  }();
  return samples;
}

// How thick the triangle of corners k, k + 1 and k + 2 is: its lowest
// height, over its longest side.
double thickness(const std::vector<vec>& c, size_t k) {
  const vec a = c[k], b = c[(k + 1) % c.size()], d = c[(k + 2) % c.size()];
  const double longest = std::max({length(b - a), length(d - b), length(a - d)});
  return longest > 0 ? length(cross(b - a, d - a)) / longest : 0;
}

// The corners from the one whose triangle with the next two is the thickest,
// when the first three make a sliver beside it. The pipeline tells a face's
// front from its back by the turn of its first three corners on screen,
// where a sliver of a triangle turns over with the rounding of a pixel and
// the whole face is lost. A face that starts well keeps its first corner,
// and what was drawn of it stays as it was.
std::vector<int> steadystart(const std::vector<vec>& points, std::vector<int> corners) {
  std::vector<vec> c;
  for (int v : corners) c.push_back(points[static_cast<size_t>(v)]);
  size_t best = 0;
  for (size_t k = 1; k < c.size(); ++k)
    if (thickness(c, k) > thickness(c, best)) best = k;
  if (thickness(c, 0) >= sliverstart * thickness(c, best)) return corners;
  std::rotate(corners.begin(), corners.begin() + static_cast<std::ptrdiff_t>(best), corners.end());
  return corners;
}

}  // namespace

vec operator+(vec a, vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
vec operator-(vec a, vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
vec operator*(vec a, double k) { return {a.x * k, a.y * k, a.z * k}; }
vec cross(vec a, vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dot(vec a, vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double length(vec a) { return std::sqrt(dot(a, a)); }

int sectorof(vec r) {
  if (std::hypot(r.x, r.z) < std::fabs(r.y)) return r.y < 0 ? 30 : 31;
  // The pipeline's h = -polarangle(r.z, -r.x), taken into 0..1023.
  double h = -std::atan2(r.z, -r.x) * 512 / pi;
  int units = static_cast<int>(std::floor(h)) & 1023;
  int s = std::min(units * 15 / 1024, 14);
  return r.y > 0 ? s + 15 : s;
}

vec normalof(const std::vector<vec>& p) {
  vec n;
  for (size_t i = 0; i < p.size(); ++i) n = n + cross(p[i], p[(i + 1) % p.size()]);
  return n;
}

uint32_t facemask(vec normal) {
  uint32_t a = 0;
  const double l = length(normal);
  if (l == 0) return 0xFFFFFFFFu;
  const vec facing = normal * (-1 / l);
  const auto& samples = sampledirections();
  for (int s = 0; s < sectors; ++s) {
    double nearest = 180;
    for (const vec& r : samples[static_cast<size_t>(s)])
      nearest = std::min(nearest, std::acos(std::clamp(dot(r, facing), -1.0, 1.0)) * 180 / pi);
    if (nearest < visibleangle) a |= 1u << (31 - s);
  }
  return a;
}

int mesh::vertex(vec p) {
  p = rounded(p);
  for (size_t i = 0; i < points.size(); ++i)
    if (std::find(pins.begin(), pins.end(), static_cast<int>(i)) == pins.end() && points[i].x == p.x &&
        points[i].y == p.y && points[i].z == p.z)
      return static_cast<int>(i);
  points.push_back(p);
  return static_cast<int>(points.size() - 1);
}

int mesh::pinned(vec p) {
  points.push_back(rounded(p));
  pins.push_back(static_cast<int>(points.size() - 1));
  return pins.back();
}

int mesh::pinnedvertex(int n) const {
  if (n < 0 || n >= pinnedcount()) fail("no fixed vertex " + std::to_string(n));
  return pins[static_cast<size_t>(n)];
}

void mesh::polygon(const material& m, const std::vector<vec>& corners, uint8_t flags) {
  std::vector<int> v;
  for (const vec& c : corners) v.push_back(vertex(c));
  polygonof(m, v, flags);
}

void mesh::polygonof(const material& m, const std::vector<int>& corners, uint8_t flags) {
  std::vector<int> v;
  for (int c : corners)
    if (v.empty() || v.back() != c) v.push_back(c);
  while (v.size() > 1 && v.front() == v.back()) v.pop_back();
  if (v.size() < 3) return;
  // A longer convex outline becomes a fan of pieces of at most ten corners.
  for (size_t first = 1; first + 1 < v.size(); first += maxcorners - 2) {
    std::vector<int> piece{v[0]};
    for (size_t i = first; i < v.size() && piece.size() < maxcorners; ++i) piece.push_back(v[i]);
    add({static_cast<uint8_t>(piece.size()), flags, m, piece});
  }
}

void mesh::facingpolygon(const material& m, std::vector<vec> corners, vec towards, uint8_t flags) {
  if (dot(normalof(corners), towards) < 0) std::reverse(corners.begin() + 1, corners.end());
  polygon(m, corners, flags);
}

void mesh::add(const primitive& p) { primitives.push_back(p); }

void mesh::mirrorx(bool keep) {
  const size_t n = primitives.size();
  for (size_t i = 0; i < n; ++i) {
    primitive p = primitives[i];
    for (int& c : p.corners) {
      vec q = points[static_cast<size_t>(c)];
      c = vertex({-q.x, q.y, q.z});
    }
    if (p.type >= 3 && p.type <= 10) std::reverse(p.corners.begin() + 1, p.corners.end());
    primitives.push_back(p);
  }
  if (!keep) primitives.erase(primitives.begin(), primitives.begin() + static_cast<long>(n));
}

bytes mesh::item(const std::string& name) const {
  if (primitives.empty()) fail("3D shape " + name + " has no primitives");
  // Only the vertices in use go into the item (a mirrored shape leaves its
  // old ones behind), and the fixed ones.
  std::vector<bool> used(points.size(), false);
  for (const primitive& p : primitives)
    for (int c : p.corners) used[static_cast<size_t>(c)] = true;
  for (int p : pins) used[static_cast<size_t>(p)] = true;
  vec lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
  for (size_t i = 0; i < points.size(); ++i) {
    if (!used[i]) continue;
    const vec& p = points[i];
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  // The bounding box first: four corners for a flat shape, else eight, so
  // that vertex 4 has the same y as vertex 0 exactly when the shape is flat.
  std::vector<vec> out;
  const bool flat = lo.y == hi.y && pins.empty();
  for (double y : {lo.y, hi.y}) {
    for (vec c : {vec{lo.x, y, lo.z}, vec{hi.x, y, lo.z}, vec{hi.x, y, hi.z}, vec{lo.x, y, hi.z}}) out.push_back(c);
    if (flat) break;
  }
  std::vector<int> renumber(points.size(), -1);
  for (int p : pins) {
    renumber[static_cast<size_t>(p)] = static_cast<int>(out.size());
    out.push_back(points[static_cast<size_t>(p)]);
  }
  for (size_t i = 0; i < points.size(); ++i)
    if (renumber[i] < 0 && used[i]) {
      renumber[i] = static_cast<int>(out.size());
      out.push_back(points[i]);
    }
  if (out.size() > 255 || primitives.size() > 255)
    fail("3D shape " + name + ": " + std::to_string(out.size()) + " vertices and " +
         std::to_string(primitives.size()) + " primitives, at most 255 of each");
  size_t paintsets = 1;
  for (const primitive& p : primitives) paintsets = std::max(paintsets, p.materials.size());
  bytes b{static_cast<uint8_t>(out.size()), static_cast<uint8_t>(primitives.size()),
          static_cast<uint8_t>(paintsets), 0};
  for (const vec& p : out)
    for (double c : {p.x, p.y, p.z}) putle16(b, static_cast<uint16_t>(word(c, name)));
  bytes masksb;
  for (const primitive& p : primitives) {
    uint32_t a = 0xFFFFFFFFu;
    if (p.type >= 3 && p.type <= 10 && !(p.flags & bothsides)) {
      std::vector<vec> corners;
      for (int c : p.corners) corners.push_back(points[static_cast<size_t>(c)]);
      a = facemask(normalof(corners));
    }
    putle32(b, a);
    putle32(masksb, 0);
  }
  b.insert(b.end(), masksb.begin(), masksb.end());
  for (const primitive& p : primitives) {
    b.push_back(p.type);
    b.push_back(p.flags);
    for (size_t s = 0; s < paintsets; ++s) b.push_back(p.materials[std::min(s, p.materials.size() - 1)]);
    const bool polygon = p.type >= 3 && p.type <= 10;
    for (int c : polygon ? steadystart(points, p.corners) : p.corners)
      b.push_back(static_cast<uint8_t>(renumber[static_cast<size_t>(c)]));
  }
  b.push_back(0);
  return b;
}

}  // namespace datagen::model3d
