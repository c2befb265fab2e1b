// Bands cut by the ground's planes: where the plane the cars drive on changes
// under a band (and its height steps), each segment's outline is cut along
// the change, the pieces of one plane in neighbouring segments are joined,
// every piece lies on its own plane, and a riser closes each step.
#include <algorithm>
#include <cmath>

#include "shapesource.h"

namespace datagen::shapesource {
namespace {

using model3d::vec;

constexpr double samplestep = 2;
// Samples are taken this far inside an outline (or a strip's ends), so that
// an edge on the cell border still sees this piece.
constexpr double sampleinset = 1.5;
// A plane this far from the probe's height is not the one meant: a curve's
// last sliver reports the plane of its start.
constexpr double farplane = 150;
// Steps lower than this need no riser: the probe's heights come in whole
// units.
constexpr double lowstep = 2;
// A run of fewer samples between two of one plane is the query's rounding
// flickering along a change of plane.
constexpr int shortrun = 3;

// A piece less than this part of its neighbour of the same plane is a
// sliver: the query's angles are its own approximations in whole units, so a
// plane may start well away from the station where a segment does.
constexpr double sliver = 0.5;
// Two pieces are joined when their hull covers no more than both together
// and a strip this wide along its outline.
constexpr double convexslack = 0.5;
// An edge off the road is probed again up to this far inside, so that an
// edge drawn past the drivable surface is cut where the surface under it is.
constexpr double reachinside = 16;

// One straight run of an outline or a strip, probed a little inside its
// ends and a little towards the inside (an outline's middle, the deck beside
// a strip).
struct run {
  vec a, b, inward;
  double reach;
  run(vec from, vec to, vec inside, double further) : a(from), b(to), reach(further) {
    const vec d = b - a, n{-d.z, 0, d.x};
    const double l = model3d::length(n);
    if (l > 0) inward = n * ((model3d::dot(n, inside - a) < 0 ? -sampleinset : sampleinset) / l);
  }
  vec point(double u) const { return a + (b - a) * u; }
  vec probedat(double u) const {
    const double l = model3d::length(b - a), m = l > 0 ? std::min(sampleinset / l, 0.5) : 0.5;
    return point(std::clamp(u, m, 1 - m)) + inward;
  }
};

struct sample {
  double u;
  int16_t plane;
  bool known;  // drivable, on a plane near the probe's height
  vec probed;
};

sample probe(state& s, const run& r, double u, double hint) {
  sample x{};
  for (double further = 0; further <= r.reach && !x.known; further += 4) {
    const vec q = r.probedat(u) + r.inward * (further / sampleinset);
    const groundprobe::sample g = s.ground().at(q.x, q.z, hint);
    if (further == 0 || g.surface != 4) x = {u, g.plane, g.surface != 4 && std::fabs(g.height - hint) < farplane, q};
  }
  return x;
}

// The samples of a run from its start up to (not including) its end.
std::vector<sample> samples(state& s, const run& r, double hint) {
  const int n = std::max(1, static_cast<int>(std::ceil(model3d::length(r.b - r.a) / samplestep)));
  std::vector<sample> out;
  for (int k = 0; k < n; ++k) out.push_back(probe(s, r, static_cast<double>(k) / n, hint));
  return out;
}

// Samples off the road take the plane of the nearest known one, round the
// outline when cyclic; false when none is known.
bool fill(std::vector<sample>& v, bool cyclic) {
  const int n = static_cast<int>(v.size());
  std::vector<int16_t> planes(v.size());
  for (int i = 0; i < n; ++i) {
    int best = -1;
    for (int d = 0; d < n && best < 0; ++d)
      for (int k : {i - d, i + d}) {
        const int j = cyclic ? (k % n + n) % n : k;
        if (best < 0 && j >= 0 && j < n && v[static_cast<size_t>(j)].known) best = j;
      }
    if (best < 0) return false;
    planes[static_cast<size_t>(i)] = v[static_cast<size_t>(best)].plane;
  }
  for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)].plane = planes[static_cast<size_t>(i)];
  return n > 0;
}

// Short runs between two runs of one plane take that plane (and are no
// longer known to lie over it).
void steady(std::vector<sample>& v, bool cyclic) {
  const int n = static_cast<int>(v.size());
  auto at = [&](int i) -> sample& { return v[static_cast<size_t>((i % n + n) % n)]; };
  for (int i = cyclic ? 0 : 1; i < n; ++i) {
    const int16_t before = at(i - 1).plane;
    if (at(i).plane == before) continue;
    int length = 1;
    while (length < shortrun && (cyclic || i + length < n) && at(i + length).plane == at(i).plane) ++length;
    if (length == shortrun || (!cyclic && i + length == n) || at(i + length).plane != before) continue;
    for (int k = 0; k < length; ++k) at(i + k).plane = before, at(i + k).known = false;
  }
}

// Where the plane changes between two samples of a run, by halving.
double crossing(state& s, const run& r, sample lo, sample hi, double hint) {
  if (!lo.known || !hi.known) return (lo.u + hi.u) / 2;
  for (int i = 0; i < 8; ++i) {
    const sample m = probe(s, r, (lo.u + hi.u) / 2, hint);
    if (!m.known || (m.plane != lo.plane && m.plane != hi.plane)) break;
    (m.plane == lo.plane ? lo : hi) = m;
  }
  return (lo.u + hi.u) / 2;
}

// A point of the outline with the planes before and after it.
struct mark {
  vec at;
  int16_t before, after;
};

double turn(vec o, vec a, vec b) { return (a.x - o.x) * (b.z - o.z) - (a.z - o.z) * (b.x - o.x); }

// The convex hull in plan of the points at whole units, as the shape keeps
// them, without points on its edges: convex still once stored.
std::vector<vec> hull(std::vector<vec> p) {
  for (vec& c : p) c = {std::round(c.x), 0, std::round(c.z)};
  std::sort(p.begin(), p.end(), [](vec a, vec b) { return a.x < b.x || (a.x == b.x && a.z < b.z); });
  p.erase(std::unique(p.begin(), p.end(), [](vec a, vec b) { return a.x == b.x && a.z == b.z; }), p.end());
  if (p.size() < 3) return p;
  std::vector<vec> h(2 * p.size());
  size_t k = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && turn(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  for (size_t i = p.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && turn(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  h.resize(k - 1);
  return h;
}

double area(const std::vector<vec>& p) {
  double twice = 0;
  for (size_t i = 0; i < p.size(); ++i) twice += turn({}, p[i], p[(i + 1) % p.size()]);
  return std::fabs(twice) / 2;
}

double perimeter(const std::vector<vec>& p) {
  double l = 0;
  for (size_t i = 0; i < p.size(); ++i) l += model3d::length(p[(i + 1) % p.size()] - p[i]);
  return l;
}

double heighton(state& s, vec witness, vec at, double hint) {
  return s.heightnear(witness.x, witness.z, at.x, at.z, 0, hint);
}

}  // namespace

void planesplit::add(state& s, const std::vector<vec>& outline, double hint, int segment) {
  vec middle{};
  for (const vec& c : outline) middle = middle + c * (1.0 / static_cast<double>(outline.size()));
  std::vector<run> runs;
  std::vector<sample> all;
  std::vector<size_t> runof;
  for (size_t k = 0; k < outline.size(); ++k) {
    runs.emplace_back(outline[k], outline[(k + 1) % outline.size()], middle, reachinside);
    for (const sample& x : samples(s, runs.back(), hint)) all.push_back(x), runof.push_back(k);
  }
  if (!fill(all, true)) {
    // Off the road all round: the plane under the middle.
    const groundprobe::sample g = s.ground().at(middle.x, middle.z, hint);
    pieces.push_back({g.plane, hull(outline), middle, hint, segment, segment});
    return;
  }
  steady(all, true);
  std::vector<mark> marks;
  std::vector<std::pair<int16_t, vec>> witnesses;
  for (size_t i = 0; i < all.size(); ++i) {
    const sample& x = all[i];
    const sample& next = all[(i + 1) % all.size()];
    const run& r = runs[runof[i]];
    if (x.u == 0) marks.push_back({r.a, x.plane, x.plane});
    if (x.known && std::none_of(witnesses.begin(), witnesses.end(), [&](const auto& w) { return w.first == x.plane; }))
      witnesses.push_back({x.plane, x.probed});
    if (next.plane == x.plane) continue;
    // The next sample may start the next run: the change lies before its corner.
    const sample end = runof[(i + 1) % all.size()] == runof[i] ? next : sample{1, next.plane, next.known, r.probedat(1)};
    marks.push_back({r.point(crossing(s, r, x, end, hint)), x.plane, next.plane});
  }
  auto witness = [&](int16_t plane) {
    for (const auto& w : witnesses)
      if (w.first == plane) return w.second;
    return middle;
  };
  for (const auto& w : witnesses) {
    const int16_t plane = w.first;
    std::vector<vec> corners;
    for (const mark& m : marks)
      if (m.before == plane || m.after == plane) corners.push_back(m.at);
    std::vector<vec> outlineofplane = hull(corners);
    if (outlineofplane.size() < 3) continue;
    // A sliver is joined to the piece of the same plane in the segment
    // before (or that piece to it) when the two make one convex piece; larger
    // pieces stay apart, as a long polygon sorts badly by its depth.
    auto joined = std::find_if(pieces.begin(), pieces.end(),
                               [&](const piece& p) { return p.plane == plane && p.last == segment - 1; });
    const double smaller = joined == pieces.end() ? 0 : std::min(area(joined->outline), area(outlineofplane));
    const double larger = joined == pieces.end() ? 0 : std::max(area(joined->outline), area(outlineofplane));
    if (joined != pieces.end() && smaller < sliver * larger) {
      corners = joined->outline;
      corners.insert(corners.end(), outlineofplane.begin(), outlineofplane.end());
      std::vector<vec> both = hull(corners);
      if (area(both) - area(joined->outline) - area(outlineofplane) <= convexslack * perimeter(both)) {
        joined->outline = both;
        joined->last = segment;
        continue;
      }
    }
    pieces.push_back({plane, outlineofplane, w.second, hint, segment, segment});
  }
  // A change of plane right at the station between this segment and the
  // last one.
  auto along = [&](size_t edge) {
    stationedge e{segment, true, 0, {}};
    bool first = true, witnessed = false;
    for (size_t i = 0; i < all.size(); ++i) {
      if (runof[i] != edge) continue;
      if (first) e.plane = all[i].plane, first = false;
      e.single &= all[i].plane == e.plane;
      if (all[i].known && !witnessed) e.witness = all[i].probed, witnessed = true;
    }
    e.single &= witnessed;
    return e;
  };
  if (outline.size() == 4) {
    const stationedge near = along(0);
    if (far.segment == segment - 1 && far.single && near.single && far.plane != near.plane)
      chords.push_back({outline[0], outline[1], far.witness, near.witness, hint});
    far = along(2);
  }
  // Each change of plane between two marks of the same pair is a chord.
  for (size_t i = 0; i < marks.size(); ++i) {
    if (marks[i].before == marks[i].after) continue;
    for (size_t j = i + 1; j < marks.size(); ++j)
      if (marks[j].before == marks[i].after && marks[j].after == marks[i].before) {
        chords.push_back({marks[i].at, marks[j].at, witness(marks[i].before), witness(marks[i].after), hint});
        break;
      }
  }
}

void planesplit::draw(state& s, const piece& p, const model3d::material& m, double lift, vec up, uint8_t flags) {
  std::vector<vec> corners = p.outline;
  for (vec& c : corners) c.y = heighton(s, p.witness, c, p.hint) + lift;
  s.shape.facingpolygon(m, corners, up, flags);
}

void planesplit::risers(state& s, const model3d::material& m, double lift) const {
  for (const chord& c : chords) {
    auto at = [&](vec p, vec witness) {
      p.y = heighton(s, witness, p, c.hint) + lift;
      return p;
    };
    const vec a0 = at(c.from, c.before), b0 = at(c.to, c.before), a1 = at(c.from, c.beyond), b1 = at(c.to, c.beyond);
    const double d0 = a1.y - a0.y, d1 = b1.y - b0.y;
    if (std::max(std::fabs(d0), std::fabs(d1)) < lowstep) continue;
    // A riser faces the lower side of its step.
    auto face = [&](std::vector<vec> corners, bool beyondhigher) {
      vec side = (beyondhigher ? c.before : c.beyond) - (c.from + c.to) * 0.5;
      side.y = 0;
      s.shape.facingpolygon(m, corners, side);
    };
    if (d0 * d1 >= 0) {
      face({a0, b0, b1, a1}, d0 + d1 > 0);
    } else {
      // The planes cross on the chord: a triangle either side (the four
      // corners would cross over), but none for an end that hardly steps.
      const double f = d0 / (d0 - d1);
      const vec x = a0 + (b0 - a0) * f;
      if (std::fabs(d0) >= lowstep) face({a0, x, a1}, d0 > 0);
      if (std::fabs(d1) >= lowstep) face({x, b0, b1}, d1 > 0);
    }
  }
}

std::vector<planespan> planesalong(state& s, vec from, vec to, vec inside, double hint) {
  const run r(from, to, inside, reachinside);
  std::vector<sample> v = samples(s, r, hint);
  v.push_back(probe(s, r, 1, hint));
  if (!fill(v, false)) return {{0, 1, r.probedat(0.5)}};
  steady(v, false);
  std::vector<planespan> spans{{0, 1, {}}};
  bool witnessed = false;
  for (size_t i = 0; i < v.size(); ++i) {
    if (!witnessed && v[i].known) spans.back().witness = v[i].probed, witnessed = true;
    if (i + 1 == v.size() || v[i + 1].plane == v[i].plane) continue;
    const double u = crossing(s, r, v[i], v[i + 1], hint);
    spans.back().to = u;
    spans.push_back({u, 1, v[i + 1].probed});
    witnessed = v[i + 1].known;
  }
  // Neighbours that meet without a step worth a face of its own are one.
  std::vector<planespan> joined{spans.front()};
  for (size_t i = 1; i < spans.size(); ++i) {
    planespan& last = joined.back();
    const vec at = r.point(spans[i].from);
    if (std::fabs(heighton(s, last.witness, at, hint) - heighton(s, spans[i].witness, at, hint)) >= lowstep) {
      joined.push_back(spans[i]);
      continue;
    }
    if (spans[i].to - spans[i].from > last.to - last.from) last.witness = spans[i].witness;
    last.to = spans[i].to;
  }
  return joined;
}

}  // namespace datagen::shapesource
