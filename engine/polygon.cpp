// The rasterizer's polygons: the edges of an outline walked into the span
// tables, clamped to the window, and filled by the driver's span filler.
#include "engine/polygon.h"
#include "engine/rasterclip.h"
#include "platform/modulestate.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace engine::polygon {
namespace {

using spanroutine = void (*)(const int16_t*, const int16_t*, int16_t, int16_t, uint16_t);

struct rasterstate {
  spanroutine spanfiller = nullptr;
};
pc::modulestate<rasterstate> self;

// The tables are prepared and clamped eight rows at a time.
using rowlanes = int16_t __attribute__((vector_size(16)));
constexpr int32_t lanerows = sizeof(rowlanes) / sizeof(int16_t);

inline rowlanes loadrows(const int16_t* p) {
  rowlanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void storerows(int16_t* p, rowlanes v) { std::memcpy(p, &v, sizeof v); }

void fillrows(int16_t* t, int32_t n, int16_t v) {
  int32_t i = 0;
  for (; i + lanerows <= n; i += lanerows) storerows(t + i, rowlanes{} + v);
  for (; i < n; ++i) t[i] = v;
}

// left = max(left, low) and right = min(right, high) on every row, as words.
void clamprows(int16_t* left, int16_t* right, int32_t n, int32_t low, int32_t high) {
  int32_t i = 0;
  if (low >= INT16_MIN && high <= INT16_MAX) {
    const rowlanes lo = rowlanes{} + static_cast<int16_t>(low), hi = rowlanes{} + static_cast<int16_t>(high);
    for (; i + lanerows <= n; i += lanerows) {
      const rowlanes l = loadrows(left + i), r = loadrows(right + i);
      storerows(left + i, l < lo ? lo : l);
      storerows(right + i, r > hi ? hi : r);
    }
  }
  for (; i < n; ++i) {
    left[i] = static_cast<int16_t>(std::max<int32_t>(left[i], low));
    right[i] = static_cast<int16_t>(std::min<int32_t>(right[i], high));
  }
}

// The rows [first, last) of the span tables that an edge covered.
struct rowrange {
  int32_t first, last;
};

// Keeps a run of rows inside the tables.
inline rowrange intables(int32_t first, int32_t last) {
  return {std::clamp(first, 0, tablerows), std::clamp(last, 0, tablerows)};
}

// Row ends from a run's first row on, four rows at a time in doubles:
// ends[j] = base + floor((rest + j * 65536) / step) for j < n, rounded up to
// whole fours. The dividends stay below 2^25 and the step below 2^16, so
// the product with the step's reciprocal is off by less than 2^-26, while
// a quotient that is not whole lies at least 2^-16 below the next whole one:
// 2^-20 added before truncating makes every quotient exact.
using rowints = int32_t __attribute__((vector_size(16)));
using rowreals = double __attribute__((vector_size(32)));
constexpr int32_t lanereals = sizeof(rowints) / sizeof(int32_t);

void rowends(int32_t* ends, int32_t n, uint32_t base, uint32_t rest, uint32_t step) {
  const rowreals reciprocal = rowreals{} + 1.0 / step, nudge = rowreals{} + 0x1p-20;
  const rowints bases = rowints{} + static_cast<int32_t>(base);
  rowints j = {0, 1, 2, 3};
  for (int32_t i = 0; i < n; i += lanereals, j += lanereals) {
    const rowreals dividend = __builtin_convertvector(j, rowreals) * 65536.0 + static_cast<double>(rest);
    const rowints q = __builtin_convertvector(dividend * reciprocal + nudge, rowints) + bases;
    std::memcpy(ends + i, &q, sizeof q);
  }
}

// A flat edge goes one column a step, the step's fraction added to the
// row's, and a row ends at the step where the sum passes a whole row, or at
// the last step: row m (from 0) ends after the ceil(((m + 1) * 65536 - f0) /
// step)th step. Each row's end is found on its own, so that no row waits
// for the one before.
template <int32_t d>
rowrange flatspans(const edgerecord& e, int16_t* lo, int16_t* hi) {
  const int32_t k = e.count, x = e.x >> 16;
  const int32_t first = static_cast<int32_t>((static_cast<int64_t>(e.y) + half) >> 16);
  const uint32_t f0 = static_cast<uint32_t>(e.y + half) & 0xFFFF, s = e.step;
  auto span = [&](int32_t row, int32_t from, int32_t to) {
    lo[row] = static_cast<int16_t>(d > 0 ? x + from : x - to);
    hi[row] = static_cast<int16_t>(d > 0 ? x + to : x - from);
  };
  if (s == 0) {
    if (first >= 0 && first < tablerows) span(first, 0, k - 1);
    return intables(first, first + 1);
  }
  // From the first row inside the tables (top) on, row j ends at
  // base + floor((rest + j * 65536) / s), after `before` steps above it.
  // The dividends fit 32 bits: a row above the tables is no further up
  // than a 16-bit coordinate.
  const int32_t skip = std::max(0, -first), top = first + skip;
  const int64_t before =
      skip > 0 ? std::min<int64_t>((static_cast<uint32_t>(skip) * one - f0 + s - 1) / s, k) : 0;
  if (top >= tablerows || before >= k) return {0, 0};
  const uint32_t n0 = static_cast<uint32_t>(skip + 1) * one - f0 + s - 1;
  const uint32_t base = n0 / s, rest = n0 % s;
  // The last row is the first whose end reaches the last step.
  const int64_t last = std::max<int64_t>(0, ((k - static_cast<int64_t>(base)) * s - rest + one - 1) / one);
  const auto rows = static_cast<int32_t>(std::min<int64_t>(last + 1, tablerows - top));
  int32_t ends[tablerows + 1 + lanereals];
  ends[0] = static_cast<int32_t>(before);
  rowends(ends + 1, rows, base, rest, s);
  ends[rows] = std::min(ends[rows], k);
  // Eight rows at a time, each from the end of the one before to its own.
  using rowends8 = int32_t __attribute__((vector_size(32)));
  int32_t j = 0;
  for (; j + lanerows <= rows; j += lanerows) {
    rowends8 from, to;
    std::memcpy(&from, ends + j, sizeof from);
    std::memcpy(&to, ends + j + 1, sizeof to);
    to -= 1;
    storerows(lo + top + j, __builtin_convertvector(d > 0 ? x + from : x - to, rowlanes));
    storerows(hi + top + j, __builtin_convertvector(d > 0 ? x + to : x - from, rowlanes));
  }
  for (; j < rows; ++j) span(top + j, ends[j], ends[j + 1] - 1);
  return {top, top + rows};
}

// Writes the low and high x of every row an edge covers into lo[row] and
// hi[row], for the rows inside the tables, and returns those rows. A
// polygon's edges all go down, so each covers a run of rows, each row once.
rowrange edgespans(const edgerecord& e, int16_t* lo, int16_t* hi) {
  const int32_t k = e.count;
  int64_t X = e.x;
  const int64_t Y = e.y;
  const int32_t x = static_cast<int32_t>(X >> 16), y = static_cast<int32_t>(Y >> 16);
  const rowrange rows = intables(y, y + k);
  const int32_t skip = rows.first - y, n = rows.last - rows.first;
  int16_t* const l = lo + rows.first;
  int16_t* const h = hi + rows.first;
  switch (e.kind) {
    case vertical:
      fillrows(l, n, static_cast<int16_t>(x));
      fillrows(h, n, static_cast<int16_t>(x));
      return rows;
    case diagonalleft:
    case diagonalright: {
      const int32_t d = e.kind == diagonalleft ? -1 : 1;
      for (int32_t i = 0; i < n; ++i) l[i] = h[i] = static_cast<int16_t>(x + d * (skip + i));
      return rows;
    }
    case steepleft:
    case steepright: {
      const int64_t d = e.kind == steepleft ? -static_cast<int64_t>(e.step) : e.step;
      X += d * skip;
      for (int32_t i = 0; i < n; ++i, X += d) l[i] = h[i] = static_cast<int16_t>(rnd(X));
      return rows;
    }
    default:
      return e.kind == flatleft ? flatspans<-1>(e, lo, hi) : flatspans<1>(e, lo, hi);
  }
}

struct tables {
  std::array<int16_t, tablerows> left, right;
  std::array<int16_t, tablerows> lo, hi;  // a backward edge's own spans
};

// Rows outside the window on either side, above the start and below the end,
// as runs f(first row, rows, left side). The counts hold rows of the window
// only, so an end that a shortened edge left above or below the window
// counts from the window's edge.
template <class F>
void outsiderows(const edgerecord& e, const cliprect& c, F f) {
  if ((e.leftbefore | e.rightbefore | e.leftafter | e.rightafter) == 0) return;  // an edge inside
  int32_t start = std::clamp(rnd(e.y), c.top, c.bottom + 1);
  int32_t end = std::clamp<int32_t>(e.endy, c.top - 1, c.bottom) + 1;
  auto run = [&](int32_t first, int32_t rows, bool left) {
    const rowrange r = intables(first, first + std::max(rows, 0));
    if (r.last > r.first) f(r.first, r.last - r.first, left);
  };
  run(start - e.leftbefore, e.leftbefore, true);
  run(start - e.rightbefore, e.rightbefore, false);
  run(end, e.leftafter, true);
  run(end, e.rightafter, false);
}

void forwardedge(tables& t, const edgerecord& e, const cliprect& c) {
  outsiderows(e, c, [&](int32_t row, int32_t rows, bool left) {
    fillrows(t.left.data() + row, rows, static_cast<int16_t>(left ? c.left : c.right + 1));
    fillrows(t.right.data() + row, rows, static_cast<int16_t>(left ? c.left - 1 : c.right));
  });
  if (e.count > 0) edgespans(e, t.left.data(), t.right.data());
}

// left = min(left, lo) and right = max(right, hi) on every row of a run.
void mergerows(int16_t* left, int16_t* right, const int16_t* lo, const int16_t* hi, int32_t n) {
  int32_t i = 0;
  for (; i + lanerows <= n; i += lanerows) {
    const rowlanes l = loadrows(left + i), r = loadrows(right + i), a = loadrows(lo + i), b = loadrows(hi + i);
    storerows(left + i, a < l ? a : l);
    storerows(right + i, b > r ? b : r);
  }
  for (; i < n; ++i) {
    left[i] = std::min(left[i], lo[i]);
    right[i] = std::max(right[i], hi[i]);
  }
}

template <bool convex>
void backwardedge(tables& t, const edgerecord& e, const cliprect& c) {
  if (e.count > 0) {
    const rowrange rows = edgespans(e, t.lo.data(), t.hi.data());
    if constexpr (convex) {
      int side = 0;  // 0 until the edge leaves the span, then -1 left, 1 right
      for (int32_t row = rows.first; row < rows.last; ++row) {
        const int16_t lo = t.lo[row], hi = t.hi[row];
        if (side == 0) {
          if (lo >= t.left[row] && hi <= t.right[row]) continue;
          side = lo < t.left[row] ? -1 : 1;
        }
        if (side < 0) t.left[row] = lo;
        else t.right[row] = hi;
      }
    } else {
      mergerows(t.left.data() + rows.first, t.right.data() + rows.first, t.lo.data() + rows.first,
                t.hi.data() + rows.first, rows.last - rows.first);
    }
  }
  outsiderows(e, c, [&](int32_t row, int32_t rows, bool left) {
    if (left) fillrows(t.left.data() + row, rows, static_cast<int16_t>(c.left));
    else fillrows(t.right.data() + row, rows, static_cast<int16_t>(c.right));
  });
}

void body(uint16_t colour, int16_t count, const point* p, bool convex) {
  if (count <= 0) return;
  if (count == 1) {
    drawline(p[0].x, p[0].y, p[0].x, p[0].y, colour);
    return;
  }
  int top = 0, bottom = 0;
  int16_t minx = p[0].x, maxx = p[0].x;
  for (int i = 0; i < count; ++i) {
    if (p[i].y <= p[top].y) top = i;
    if (p[i].y > p[bottom].y) bottom = i;
    minx = std::min(minx, p[i].x);
    maxx = std::max(maxx, p[i].x);
  }
  int16_t miny = p[top].y, maxy = p[bottom].y;
  const driver::window& w = driver::current->currentwindow();
  if (maxx < w.clipleft || minx >= w.clipright || maxy < w.cliptop || miny >= w.clipbottom) return;
  if (miny == maxy || minx == maxx) {
    drawline(minx, miny, maxx, maxy, colour);
    return;
  }
  cliprect c = windowclip();
  bool clip = minx < c.left || maxx > c.right || miny < c.top || maxy > c.bottom;
  int32_t first = std::max<int32_t>(miny, c.top), last = std::min<int32_t>(maxy, c.bottom);
  if (last < first) return;
  tables t;
  // A row that no edge reaches draws nothing.
  fillrows(t.left.data() + first, last - first + 1, INT16_MAX);
  fillrows(t.right.data() + first, last - first + 1, INT16_MIN);
  edgerecord e;
  auto setupchain = [&](int from, int to) {
    if (p[to].y <= p[from].y) return false;
    clip ? setupedge(p[from].x, p[from].y, p[to].x, p[to].y, &e)
         : setupedgenoclip(p[from].x, p[from].y, p[to].x, p[to].y, &e);
    return true;
  };
  for (int i = top; i != bottom; i = (i + 1) % count)
    if (setupchain(i, (i + 1) % count)) forwardedge(t, e, c);
  for (int i = top; i != bottom; i = (i + count - 1) % count)
    if (setupchain(i, (i + count - 1) % count)) convex ? backwardedge<true>(t, e, c) : backwardedge<false>(t, e, c);
  // Whatever the edges left in the tables, no span reaches past the window;
  // an outline wholly inside leaves nothing to clamp.
  if (clip) clamprows(t.left.data() + first, t.right.data() + first, last - first + 1, c.left, c.right);
  self.spanfiller(t.left.data() + first, t.right.data() + first, static_cast<int16_t>(first),
                   static_cast<int16_t>(last - first + 1), colour);
}

}  // namespace

void solidpolygon(uint16_t colour, int16_t count, const point* points) {
  self.spanfiller = driver::current->solidspans;
  body(colour, count, points, false);
}

void solidpolygonconvex(uint16_t colour, int16_t count, const point* points) {
  self.spanfiller = driver::current->solidspans;
  body(colour, count, points, true);
}

void ditherpolygon(uint16_t pattern, uint16_t colour, uint16_t second, int16_t count, const point* points) {
  self.spanfiller = driver::current->ditherspans;
  driver::pattern() = {pattern, static_cast<uint8_t>(second)};
  body(colour, count, points, false);
}

void stipplepolygon(uint16_t pattern, uint16_t colour, int16_t count, const point* points) {
  self.spanfiller = driver::current->stipplespans;
  driver::pattern().pattern = pattern;
  body(colour, count, points, false);
}

}  // namespace engine::polygon
