// The solid builders of the 3D shape sources: polygons given point by
// point, boxes, prisms, cones, tubes and their facets, decks on a piece's
// ground planes, spheres, lines, points, the car's wheels on their fixed
// vertices, and lofted bodies.
#include <cmath>

#include "shapesource.h"

namespace datagen::shapesource {
namespace {

using model3d::vec;

constexpr double pi = 3.14159265358979323846;

vec point(line& l) {
  const double x = l.number(), y = l.number(), z = l.number();
  return {x, y, z};
}

uint8_t flagsof(line& l) {
  uint8_t f = 0;
  for (bool again = true; again;) {
    again = false;
    if (l.option("both")) f |= model3d::bothsides, again = true;
    if (l.option("follow")) f |= model3d::follower, again = true;
  }
  return f;
}

void poly(state& s, line& l) {
  const model3d::material& m = s.materialnamed(l);
  const uint8_t f = flagsof(l);
  std::vector<int> corners;
  while (l.more()) {
    const std::string& w = l.words[l.next];
    if (!w.empty() && w[0] == '@') {
      ++l.next;
      corners.push_back(s.shape.pinnedvertex(std::stoi(w.substr(1))));
    } else {
      corners.push_back(s.shape.vertex(point(l)));
    }
  }
  if (corners.size() < 3) fail(l.where + ": a polygon has three corners or more");
  s.shape.polygonof(m, corners, f);
}

// The faces of a box, each seen from outside.
void box(state& s, line& l) {
  const model3d::material& m = s.materialnamed(l);
  const double x0 = l.number(), x1 = l.number(), y0 = l.number(), y1 = l.number(), z0 = l.number(), z1 = l.number();
  const model3d::material* top = &m;
  const model3d::material* ends = &m;
  bool bottom = false;
  uint8_t f = 0;
  while (l.more()) {
    if (l.option("top")) top = l.option("none") ? nullptr : &s.materialnamed(l);
    else if (l.option("ends")) ends = &s.materialnamed(l);
    else if (l.option("bottom")) bottom = true;
    else if (l.option("follow")) f = model3d::follower;
    else fail(l.where + ": unknown box option \"" + l.word() + "\"");
  }
  model3d::mesh& sh = s.shape;
  if (top) sh.facingpolygon(*top, {{x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}}, {0, 1, 0}, f);
  if (bottom) sh.facingpolygon(m, {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}}, {0, -1, 0}, f);
  if (x0 != x1) {
    sh.facingpolygon(m, {{x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}}, {-1, 0, 0}, f);
    sh.facingpolygon(m, {{x1, y0, z1}, {x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}}, {1, 0, 0}, f);
  }
  if (z0 != z1) {
    sh.facingpolygon(*ends, {{x1, y0, z0}, {x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}}, {0, 0, -1}, f);
    sh.facingpolygon(*ends, {{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}}, {0, 0, 1}, f);
  }
}

vec around(double x, double z, double r, double a) { return {x + r * std::sin(a), 0, z + r * std::cos(a)}; }

// An upright prism of n sides (a cone when the top radius is 0).
void prism(state& s, line& l, bool cone) {
  const model3d::material& m = s.materialnamed(l);
  const double x = l.number(), z = l.number(), r = l.number(), y0 = l.number(), y1 = l.number();
  const int n = static_cast<int>(l.number());
  const model3d::material* top = nullptr;
  if (!cone && l.option("top")) top = &s.materialnamed(l);
  l.done();
  if (n < 3 || n > 10) fail(l.where + ": 3 to 10 sides");
  std::vector<vec> lid;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * pi * (i + 0.5) / n, b = 2 * pi * (i + 1.5) / n;
    vec p = around(x, z, r, a), q = around(x, z, r, b);
    const vec out{(p.x + q.x) / 2 - x, 0, (p.z + q.z) / 2 - z};
    if (cone) {
      s.shape.facingpolygon(m, {{p.x, y0, p.z}, {x, y1, z}, {q.x, y0, q.z}}, out + vec{0, r, 0} * (1 / (y1 - y0)));
    } else {
      s.shape.facingpolygon(m, {{p.x, y0, p.z}, {p.x, y1, p.z}, {q.x, y1, q.z}, {q.x, y0, q.z}}, out);
      lid.push_back({p.x, y1, p.z});
    }
  }
  if (top) s.shape.facingpolygon(*top, lid, {0, 1, 0});
}

// Facet i of an n-sided tube along z about (0, cy): facet 0 at the bottom,
// counting up the +x side.
void facet(state& s, const model3d::material& m, double cy, double r, int n, int i, double z0, double z1,
           bool inside) {
  const double a = pi / 180 * (-90 + 360.0 * (i - 0.5) / n), b = pi / 180 * (-90 + 360.0 * (i + 0.5) / n);
  const vec p{r * std::cos(a), cy + r * std::sin(a), 0}, q{r * std::cos(b), cy + r * std::sin(b), 0};
  const vec out{(p.x + q.x) / 2, (p.y + q.y) / 2 - cy, 0};
  s.shape.facingpolygon(m, {{p.x, p.y, z0}, {p.x, p.y, z1}, {q.x, q.y, z1}, {q.x, q.y, z0}}, inside ? out * -1 : out);
}

void tube(state& s, line& l, bool one) {
  const model3d::material& m = s.materialnamed(l);
  const double cy = l.number(), r = l.number();
  const int n = static_cast<int>(l.number());
  const int i = one ? static_cast<int>(l.number()) : 0;
  const double z0 = l.number(), z1 = l.number();
  const bool inside = l.option("inside");
  l.done();
  if (n < 3 || n > 32 || i < 0 || i >= n) fail(l.where + ": 3 to 32 facets, a facet below their count");
  if (one) facet(s, m, cy, r, n, i, z0, z1, inside);
  else
    for (int k = 0; k < n; ++k) facet(s, m, cy, r, n, k, z0, z1, inside);
}

// A stretch of a probed piece's ground between r0 and r1 along it, from
// t0..t1 across at r0 to u0..u1 at r1, on the one plane the ground query
// finds under its middle for a point at height `hint`: a loop's segments,
// whose planes step where the query changes segment. It faces up (down
// under a ceiling), `lift D` moves it along its facing, `riser H` closes
// the step at r0 from the plane found just before it for a point at height
// H, and `mark M a b` lays a marking from a to b inside the t0 edge.
void deck(state& s, line& l) {
  const model3d::material& m = s.materialnamed(l);
  const double r0 = l.number(), r1 = l.number(), t0 = l.number(), t1 = l.number(), u0 = l.number(), u1 = l.number();
  double hint = s.hint, lift = 0, below = 0, a = 0, b = 0;
  bool down = false, riser = false;
  const model3d::material* mark = nullptr;
  while (l.more()) {
    if (l.option("hint")) hint = l.number();
    else if (l.option("down")) down = true;
    else if (l.option("lift")) lift = l.number();
    else if (l.option("riser")) riser = true, below = l.number();
    else if (l.option("mark")) mark = &s.materialnamed(l), a = l.number(), b = l.number();
    else fail(l.where + ": unknown deck option \"" + l.word() + "\"");
  }
  if (!s.probing) fail(l.where + ": a deck lies on a probed piece's ground");
  const double before = r0 - (r1 > r0 ? 2 : -2);
  auto on = [&](double t, double r, double h, double p0, double p1, double q0, double q1, double by) {
    std::vector<vec> c{{p0, 0, r0}, {p1, 0, r0}, {q1, 0, r1}, {q0, 0, r1}};
    for (vec& v : c) v.y = s.heightnear(t, r, v.x, v.z, 0, h);
    vec n = model3d::normalof(c);
    n = n * ((n.y < 0) == down ? 1 / model3d::length(n) : -1 / model3d::length(n));
    for (vec& v : c) v = v + n * by;
    return std::pair{c, n};
  };
  const double mt = (t0 + t1 + u0 + u1) / 4, mr = (r0 + r1) / 2;
  const auto [c, n] = on(mt, mr, hint, t0, t1, u0, u1, lift);
  s.shape.facingpolygon(m, c, n);
  if (mark) s.shape.facingpolygon(*mark, on(mt, mr, hint, t0 + a, t0 + b, u0 + a, u0 + b, lift + 1).first, n, model3d::follower);
  if (riser) {
    const std::vector<vec> other = on((t0 + t1) / 2, before, below, t0, t1, u0, u1, 0).first;
    s.shape.polygon(m, {c[0], c[1], other[1], other[0]}, model3d::bothsides);
  }
}

// A wheel primitive on six fixed vertices: the outer face's centre and two
// axis ends, then the inner face's; side -1 on the left, +1 on the right.
void wheel(state& s, line& l) {
  const model3d::material& m = s.materialnamed(l);
  const vec c = point(l);
  const double r = l.number(), width = l.number(), side = l.number();
  l.done();
  if (side != 1 && side != -1) fail(l.where + ": a wheel's side is -1 or 1");
  const vec inner = c - vec{side * width, 0, 0};
  std::vector<int> v;
  for (vec f : {c, inner}) {
    const double turn = (f.x == c.x ? side : -side);
    v.push_back(s.shape.pinned(f));
    v.push_back(s.shape.pinned(f + vec{0, r, 0}));
    v.push_back(s.shape.pinned(f + vec{0, 0, turn * r}));
  }
  s.shape.add({model3d::wheeltype, 0, m, v});
}

// A body lofted through stations of six-cornered cross-sections: from the
// bottom edge up the side to the shoulder, in to the roof and across.
struct station {
  double z, w, y0, ys, wt, yt;
};

void loft(state& s, line& l, std::istream& in, int& lineno, const std::string& file) {
  const model3d::material& top = s.materialnamed(l);
  const model3d::material& upper = s.materialnamed(l);
  const model3d::material& lower = s.materialnamed(l);
  // A cap named "none" is left out (a cap inside the body).
  const bool hasfront = l.next < l.words.size() && l.words[l.next] != "none", hasback = l.next + 1 < l.words.size() && l.words[l.next + 1] != "none";
  if (!hasfront) ++l.next;
  const model3d::material& front = hasfront ? s.materialnamed(l) : top;
  if (!hasback) ++l.next;
  const model3d::material& back = hasback ? s.materialnamed(l) : top;
  l.done();
  std::vector<station> st;
  std::string text;
  while (std::getline(in, text)) {
    ++lineno;
    std::istringstream words(text);
    line sl{file + " line " + std::to_string(lineno), {}};
    for (std::string w; words >> w;) sl.words.push_back(w);
    if (sl.words.empty() || sl.words[0].rfind("##", 0) == 0) continue;
    if (sl.words[0] == "endloft") break;
    if (sl.words[0] != "station") fail(sl.where + ": a loft takes station lines up to endloft");
    station t{sl.number(), sl.number(), sl.number(), sl.number(), sl.number(), sl.number()};
    sl.done();
    st.push_back(t);
  }
  if (st.size() < 2) fail(l.where + ": a loft has two stations or more");
  auto corners = [](const station& t) {
    return std::vector<vec>{{-t.w, t.y0, t.z}, {-t.w, t.ys, t.z}, {-t.wt, t.yt, t.z},
                            {t.wt, t.yt, t.z},  {t.w, t.ys, t.z},   {t.w, t.y0, t.z}};
  };
  // Stations run from the front (largest z) to the back.
  for (size_t i = 0; i + 1 < st.size(); ++i) {
    const std::vector<vec> a = corners(st[i]), b = corners(st[i + 1]);
    const model3d::material* faces[5] = {&lower, &upper, &top, &upper, &lower};
    const vec outward[5] = {{-1, 0, 0}, {-1, 1, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
    for (int k = 0; k < 5; ++k) s.shape.facingpolygon(*faces[k], {a[k], b[k], b[k + 1], a[k + 1]}, outward[k]);
  }
  // The front cap comes last, so that lamps on it can follow it.
  if (hasback) s.shape.facingpolygon(back, corners(st.back()), {0, 0, -1});
  if (hasfront) s.shape.facingpolygon(front, corners(st.front()), {0, 0, 1});
}

}  // namespace

bool solidbuilder(state& s, line& l) {
  const std::string& w = l.words[0];
  if (w == "poly") poly(s, l);
  else if (w == "box") box(s, l);
  else if (w == "cylinder") prism(s, l, false);
  else if (w == "cone") prism(s, l, true);
  else if (w == "tube") tube(s, l, false);
  else if (w == "facet") tube(s, l, true);
  else if (w == "deck") deck(s, l);
  else if (w == "wheel") wheel(s, l);
  else if (w == "mirror") l.done(), s.shape.mirrorx(true);
  else if (w == "flip") l.done(), s.shape.mirrorx(false);
  else if (w == "pin") {
    s.shape.pinned(point(l));
    l.done();
  } else if (w == "sphere" || w == "line" || w == "point") {
    const model3d::material& m = s.materialnamed(l);
    std::vector<int> v{s.shape.vertex(point(l))};
    if (w == "sphere") v.push_back(s.shape.vertex(s.shape.at(v[0]) + vec{l.number(), 0, 0}));
    if (w == "line") v.push_back(s.shape.vertex(point(l)));
    l.done();
    const uint8_t type = w == "sphere" ? model3d::spheretype : w == "line" ? model3d::linetype : model3d::pointtype;
    s.shape.add({type, 0, m, v});
  } else {
    return false;
  }
  return true;
}

bool loftbuilder(state& s, line& l, std::istream& in, int& lineno, const std::string& file) {
  if (l.words[0] != "loft") return false;
  loft(s, l, in, lineno, file);
  return true;
}

}  // namespace datagen::shapesource
