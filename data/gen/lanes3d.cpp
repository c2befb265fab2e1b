// The builders that follow a piece's ground: a path through the piece, bands
// of road and markings along it whose heights (and, when asked, whose edges)
// come from the race's ground query, the skirts under their edges and the
// rails on them.
#include <algorithm>
#include <cmath>

#include "shapesource.h"

namespace datagen::shapesource {
namespace {

using model3d::vec;

constexpr double pi = 3.14159265358979323846;
// Heights come from the plane found this far inside a band's edge and a
// segment's end (a curve's last sliver may report the plane of its start).
constexpr double inset = 2, endinset = 16;
constexpr double scanstep = 4;

double radians(double units) { return units * pi / 512; }

// The corners of one segment of a band, clockwise seen from above.
struct quad {
  vec p[4];
};

// The height at lateral t of station s, taken a little inside the band and
// the segment so that an edge on the cell border still sees this piece.
double surfaceat(state& s, int station, int towards, double t, double middle) {
  const path& p = s.current;
  const double tt = t + std::clamp(middle - t, -inset, inset);
  const vec here = p.at(station, tt), next = p.at(towards, tt);
  const vec d = next - here;
  const double l = model3d::length(d);
  const vec in = l > 0 ? here + d * (std::min(endinset, l / 2) / l) : here;
  const vec exact = p.at(station, t);
  return s.heightnear(in.x, in.z, exact.x, exact.z, s.hint, s.hintat(station));
}

vec placed(state& s, int station, int towards, double t, double middle, double lift) {
  vec v = s.current.at(station, t);
  if (s.current.followsground()) v.y = surfaceat(s, station, towards, t, middle);
  v.y += lift;
  return v;
}

vec upwards(const state& s, const vec& at, bool down) {
  if (s.current.shape == path::loop) return (vec{0, s.current.cy, 0} - vec{0, at.y, at.z}) * (down ? -1.0 : 1.0);
  return {0, down ? -1.0 : 1.0, 0};
}

// The drivable stretch across station s, between lo and hi, seen a unit
// inside the segment towards the next station (a station may lie on the
// cell border).
bool drivablespan(state& s, int station, int towards, double lo, double hi, double& from, double& to) {
  const path& p = s.current;
  auto drivable = [&](double t) {
    const vec here = p.at(station, t), d = p.at(towards, t) - here;
    const double l = model3d::length(d);
    const vec v = l > 0 ? here + d * (1 / l) : here;
    return s.ground().drivable(v.x, v.z, p.followsground() ? s.hintat(station) : v.y);
  };
  auto refine = [&](double inside, double outside) {
    for (int i = 0; i < 12; ++i) {
      const double m = (inside + outside) / 2;
      (drivable(m) ? inside : outside) = m;
    }
    return inside;
  };
  double first = 0, last = 0;
  bool found = false;
  for (double t = lo; t <= hi; t += scanstep)
    if (drivable(t)) {
      if (!found) first = t;
      last = t, found = true;
    }
  if (!found) return false;
  from = first > lo ? refine(first, first - scanstep) : lo;
  to = last < hi ? refine(last, std::min(hi, last + scanstep)) : hi;
  return true;
}

// A marking drawn on each segment of a band, right after it.
struct marking {
  const model3d::material* m;
  double t0, t1;
  bool dashed, joined;
};

// A corner at a station that the segments either side share: at the mean of
// the heights each of them finds there, within half a step of both.
vec shared(state& s, int station, double t, double middle, double lift) {
  const int steps = s.current.steps;
  if (station == 0) return placed(s, 0, 1, t, middle, lift);
  if (station == steps) return placed(s, steps, steps - 1, t, middle, lift);
  vec v = placed(s, station, station - 1, t, middle, lift);
  v.y = (v.y + placed(s, station, station + 1, t, middle, lift).y) / 2;
  return v;
}

// The polygon between t0 and t1 on segment i with corners shared with the
// segments either side: without the cracks where the planes under two
// segments meet at different heights.
std::vector<vec> joinedquad(state& s, int i, double t0, double t1, double lift) {
  const double middle = (t0 + t1) / 2;
  return {shared(s, i, t0, middle, lift), shared(s, i, t1, middle, lift), shared(s, i + 1, t1, middle, lift),
          shared(s, i + 1, t0, middle, lift)};
}

std::vector<vec> joinedmark(state& s, int i, const marking& k, double lift) { return joinedquad(s, i, k.t0, k.t1, lift); }

void segment(state& s, int i, double t0, double t1, double lift, const model3d::material& m, uint8_t flags,
             bool down) {
  std::vector<vec> c{placed(s, i, i + 1, t0, (t0 + t1) / 2, lift), placed(s, i, i + 1, t1, (t0 + t1) / 2, lift),
                     placed(s, i + 1, i, t1, (t0 + t1) / 2, lift), placed(s, i + 1, i, t0, (t0 + t1) / 2, lift)};
  const vec centre = (c[0] + c[1] + c[2] + c[3]) * 0.25;
  s.shape.facingpolygon(m, c, upwards(s, centre, down), flags);
}

// A joined marking's polygon on one segment of a band cut by planes.
struct joinedpolygon {
  size_t mark;
  int segment;
  std::vector<vec> corners;
};

bool inside(const std::vector<vec>& outline, vec p) {
  bool left = false, right = false;
  for (size_t i = 0; i < outline.size(); ++i) {
    const vec a = outline[i], b = outline[(i + 1) % outline.size()];
    const double side = (b.x - a.x) * (p.z - a.z) - (b.z - a.z) * (p.x - a.x);
    (side < 0 ? left : right) |= side != 0;
  }
  return !(left && right);
}

// A band cut by the ground's planes, its markings after the piece of their
// own plane (a joined one after the piece under its middle).
void drawcut(state& s, const planesplit& cut, const std::vector<planesplit>& markcuts,
             const std::vector<joinedpolygon>& joined, const std::vector<marking>& marks, const model3d::material& m,
             uint8_t flags, double lift, bool down) {
  using piece = planesplit::piece;
  const vec up{0, down ? -1.0 : 1.0, 0};
  const size_t none = cut.pieces.size();
  auto overlaps = [](const piece& a, int first, int last) { return a.first <= last && first <= a.last; };
  std::vector<std::vector<std::pair<size_t, const piece*>>> after(none);
  std::vector<std::vector<const joinedpolygon*>> joinedafter(none);
  for (size_t k = 0; k < markcuts.size(); ++k)
    for (const piece& q : markcuts[k].pieces) {
      size_t target = none;
      for (size_t i = none; i-- > 0;)
        if (overlaps(cut.pieces[i], q.first, q.last) && (target == none || cut.pieces[i].plane == q.plane)) target = i;
      if (target < none) after[target].push_back({k, &q});
    }
  for (const joinedpolygon& j : joined) {
    vec centre{};
    for (const vec& c : j.corners) centre = centre + c * 0.25;
    size_t target = none;
    for (size_t i = none; i-- > 0;)
      if (overlaps(cut.pieces[i], j.segment, j.segment) && (target == none || inside(cut.pieces[i].outline, centre)))
        target = i;
    if (target < none) joinedafter[target].push_back(&j);
  }
  for (size_t i = 0; i < none; ++i) {
    planesplit::draw(s, cut.pieces[i], m, lift, up, flags);
    for (const auto& [k, q] : after[i]) planesplit::draw(s, *q, *marks[k].m, lift, up, model3d::follower);
    for (const joinedpolygon* j : joinedafter[i]) s.shape.facingpolygon(*marks[j->mark].m, j->corners, up, model3d::follower);
  }
}

void band(state& s, line& l) {
  const model3d::material& m = s.materialnamed(l);
  double t0 = 0, t1 = 0, lo = 0, hi = 0;
  const bool automatic = l.option("auto");
  if (automatic) lo = l.number(), hi = l.number();
  else if (l.more() && l.words[l.next] != "edges") t0 = l.number(), t1 = l.number();
  bool dashes = false, check = false, down = false, planes = false, risers = false, join = false;
  uint8_t flags = 0;
  double lift = 0;
  std::vector<marking> marks;
  std::vector<double> edges;
  while (l.more()) {
    if (l.option("dashes")) dashes = true;
    else if (l.option("both")) flags |= model3d::bothsides;
    else if (l.option("follow")) flags |= model3d::follower;
    else if (l.option("check")) check = true;
    else if (l.option("down")) down = true;
    else if (l.option("lift")) lift = l.number();
    else if (l.option("planes")) planes = true;
    else if (l.option("risers")) risers = true;
    else if (l.option("join")) join = true;
    else if (l.option("mark") || l.option("dashmark") || l.option("joinmark")) {
      const std::string& kind = l.words[l.next - 1];
      const model3d::material* mm = &s.materialnamed(l);
      const double a = l.number(), b = l.number();
      marks.push_back({mm, a, b, kind == "dashmark", kind == "joinmark"});
    } else if (l.option("edges")) {
      while (l.more() && l.words[l.next].find_first_not_of("-0123456789.") == std::string::npos) edges.push_back(l.number());
    } else {
      fail(l.where + ": unknown band option \"" + l.word() + "\"");
    }
  }
  const path& p = s.current;
  if (!edges.empty() && edges.size() != 2 * static_cast<size_t>(p.steps + 1))
    fail(l.where + ": edges give a pair for each of the path's stations");
  if (planes && (!s.probing || !p.followsground())) fail(l.where + ": planes follow a probed piece's ground");
  if (risers && !planes) fail(l.where + ": risers close the steps of a band cut by planes");
  if (join && (planes || automatic || !edges.empty() || !p.followsground()))
    fail(l.where + ": join shares the corners of a band of fixed edges on the ground");
  planesplit cut;
  std::vector<planesplit> markcuts(marks.size());
  std::vector<joinedpolygon> joined;
  for (int i = 0; i < p.steps; ++i) {
    if (dashes && i % 2 == 1) continue;
    double a0 = t0, a1 = t1, b0 = t0, b1 = t1;
    if (automatic && (!drivablespan(s, i, i + 1, lo, hi, a0, a1) || !drivablespan(s, i + 1, i, lo, hi, b0, b1))) continue;
    if (!edges.empty()) {
      a0 = edges[2 * i], a1 = edges[2 * i + 1], b0 = edges[2 * i + 2], b1 = edges[2 * i + 3];
    }
    if (check && p.followsground()) {
      const vec centre = (p.at(i, (a0 + a1) / 2) + p.at(i + 1, (b0 + b1) / 2)) * 0.5;
      if (!s.ground().drivable(centre.x, centre.z, (s.hintat(i) + s.hintat(i + 1)) / 2))
        fail(l.where + ": the band leaves the road at (" + std::to_string(std::lround(centre.x)) + ", " +
             std::to_string(std::lround(centre.z)) + ")");
    }
    if (planes) {
      auto outline = [&](double c0, double c1, double d0, double d1) {
        return std::vector<vec>{p.at(i, c0), p.at(i, c1), p.at(i + 1, d1), p.at(i + 1, d0)};
      };
      const double h = (s.hintat(i) + s.hintat(i + 1)) / 2;
      cut.add(s, outline(a0, a1, b0, b1), h, i);
      for (size_t k = 0; k < marks.size(); ++k)
        if (marks[k].joined) joined.push_back({k, i, joinedmark(s, i, marks[k], lift)});
        else if (!marks[k].dashed || i % 2 == 0)
          markcuts[k].add(s, outline(marks[k].t0, marks[k].t1, marks[k].t0, marks[k].t1), h, i);
      continue;
    }
    if (automatic || !edges.empty()) {
      // Edges of their own at this station and the next, joined by one polygon.
      std::vector<vec> c{placed(s, i, i + 1, a0, (a0 + a1) / 2, lift), placed(s, i, i + 1, a1, (a0 + a1) / 2, lift),
                         placed(s, i + 1, i, b1, (b0 + b1) / 2, lift), placed(s, i + 1, i, b0, (b0 + b1) / 2, lift)};
      const vec centre = (c[0] + c[1] + c[2] + c[3]) * 0.25;
      s.shape.facingpolygon(m, c, upwards(s, centre, down), flags);
    } else if (join) {
      const std::vector<vec> c = joinedquad(s, i, t0, t1, lift);
      s.shape.facingpolygon(m, c, upwards(s, (c[0] + c[2]) * 0.5, down), flags);
    } else {
      segment(s, i, t0, t1, lift, m, flags, down);
    }
    for (const marking& k : marks)
      if (k.joined) s.shape.facingpolygon(*k.m, joinedmark(s, i, k, lift), upwards(s, p.at(i, k.t0), down), model3d::follower);
      else if (!k.dashed || i % 2 == 0) segment(s, i, k.t0, k.t1, lift, *k.m, model3d::follower, down);
  }
  if (planes) drawcut(s, cut, markcuts, joined, marks, m, flags, lift, down);
  if (risers) cut.risers(s, m, lift);
}

// A vertical strip along the path at lateral t: down to a height (skirt) or
// up by one (rail).
void strip(state& s, line& l, bool up) {
  const model3d::material& m = s.materialnamed(l);
  const double t = l.number();
  double side = 1, other = 0;
  if (up) {
    other = l.number();
  } else {
    const std::string& w = l.word();
    if (w != "+" && w != "-") fail(l.where + ": a skirt faces + or -");
    side = w == "+" ? 1 : -1;
    if (l.option("to")) other = l.number();
  }
  const bool planes = l.option("planes"), join = !planes && l.option("join");
  l.done();
  const path& p = s.current;
  if ((planes || join) && (!s.probing || !p.followsground()))
    fail(l.where + ": planes and join follow a probed piece's ground");
  // A skirt hangs under the surface on its inner side; a rail stands on the
  // edge of the deck, which lies towards the path's middle.
  const double under = up ? t - (t < 0 ? -1 : 1) : t - side;
  auto face = [&](int i, vec a, vec b) {
    std::vector<vec> c;
    if (up) c = {a, b, b + vec{0, other, 0}, a + vec{0, other, 0}};
    else c = {a, b, vec{b.x, other, b.z}, vec{a.x, other, a.z}};
    s.shape.facingpolygon(m, c, p.across(i, t) * side, up ? model3d::bothsides : 0);
  };
  for (int i = 0; i < p.steps; ++i) {
    if (join) {
      // Along the edge of a joined band.
      face(i, shared(s, i, t, under, 0), shared(s, i + 1, t, under, 0));
      continue;
    }
    if (!planes) {
      face(i, placed(s, i, i + 1, t, under, 0), placed(s, i + 1, i, t, under, 0));
      continue;
    }
    // One face for each plane the top edge runs over.
    const double h = (s.hintat(i) + s.hintat(i + 1)) / 2;
    const vec from = p.at(i, t), to = p.at(i + 1, t);
    for (const planespan& span : planesalong(s, from, to, p.at(i, under), h)) {
      vec a = from + (to - from) * span.from, b = from + (to - from) * span.to;
      a.y = s.heightnear(span.witness.x, span.witness.z, a.x, a.z, 0, h);
      b.y = s.heightnear(span.witness.x, span.witness.z, b.x, b.z, 0, h);
      face(i, a, b);
    }
  }
}

void readpath(state& s, line& l) {
  path p;
  const std::string& kind = l.word();
  if (kind == "straight") {
    p.shape = path::straight;
    p.x0 = l.number(), p.z0 = l.number(), p.x1 = l.number(), p.z1 = l.number();
  } else if (kind == "arc") {
    p.shape = path::arc;
    p.cx = l.number(), p.cz = l.number(), p.a0 = l.number(), p.a1 = l.number();
  } else if (kind == "loop") {
    p.shape = path::loop;
    p.cy = l.number(), p.r = l.number(), p.a0 = l.number(), p.a1 = l.number();
  } else {
    fail(l.where + ": a path is straight, arc or loop");
  }
  while (l.more()) {
    if (l.option("steps")) {
      p.steps = static_cast<int>(l.number());
    } else if (l.option("rise")) {
      p.rising = true;
      p.rise0 = l.number(), p.rise1 = l.number();
    } else {
      break;
    }
  }
  if (p.steps < 1 || p.steps > 64) fail(l.where + ": 1 to 64 steps");
  l.done();
  s.current = p;
}

}  // namespace

vec path::at(int s, double t) const {
  const double f = static_cast<double>(s) / steps;
  switch (shape) {
    case straight: {
      const double dx = x1 - x0, dz = z1 - z0, l = std::hypot(dx, dz);
      return {x0 + dx * f + t * dz / l, 0, z0 + dz * f - t * dx / l};
    }
    case arc: {
      const double a = radians(a0 + (a1 - a0) * f);
      return {cx + t * std::sin(a), 0, cz + t * std::cos(a)};
    }
    case loop: {
      const double a = radians(a0 + (a1 - a0) * f);
      return {t, cy - r * std::cos(a), r * std::sin(a)};
    }
  }
  return {};
}

vec path::across(int s, double t) const {
  const vec a = at(s, t), b = at(s, t + 1);
  return b - a;
}

bool lanebuilder(state& s, line& l) {
  const std::string& w = l.words[0];
  if (w == "path") readpath(s, l);
  else if (w == "band") band(s, l);
  else if (w == "skirt") strip(s, l, false);
  else if (w == "rail") strip(s, l, true);
  else if (w == "probe") {
    const double code = l.number();
    double terrain = 0;
    if (l.option("terrain")) terrain = l.number();
    l.done();
    if (code < 0 || code > 233 || terrain < 0 || terrain > 18) fail(l.where + ": codes 0..233, terrains 0..18");
    s.ground().place(static_cast<uint8_t>(code), static_cast<uint8_t>(terrain));
    s.probing = true;
  } else if (w == "hint") {
    s.hint = l.number();
    l.done();
  } else {
    return false;
  }
  return true;
}

}  // namespace datagen::shapesource
