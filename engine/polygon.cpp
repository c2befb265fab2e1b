#include "engine/polygon.h"
#include "platform/modulestate.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace engine::polygon {
namespace {

constexpr int tablerows = 480;
constexpr int shortmajor = 50;
constexpr int32_t one = 65536;
constexpr int32_t half = 32768;

using spanroutine = void (*)(const int16_t*, const int16_t*, int16_t, int16_t, uint16_t);

struct rasterstate {
  spanroutine spanfiller = nullptr;
};
pc::modulestate<rasterstate> self;

constexpr auto makesteps() {
  std::array<std::array<uint16_t, shortmajor>, shortmajor> t{};
  for (int major = 2; major < shortmajor; ++major)
    for (int minor = 1; minor < major; ++minor) t[major][minor] = static_cast<uint16_t>(minor * 65536 / major);
  return t;
}
constexpr auto steps = makesteps();

// The clip rectangle in the rasterizer's terms: the last row and column inside.
struct cliprect {
  int32_t top, bottom, left, right;  // T, B, L, R (inclusive)
};

cliprect windowclip() {
  const driver::window& w = driver::current->currentwindow();
  // The span tables hold 480 rows; rows past them are never inside.
  return {w.cliptop, std::min<int32_t>(w.clipbottom, tablerows) - 1, w.clipleft, w.clipright - 1};
}

inline int32_t rnd(int64_t v) { return static_cast<int32_t>((v + half) >> 16); }

// v / s rounded as the steps are: a remainder above s / 2 rounds up.
int32_t div(int64_t v, uint16_t s) {
  if (s == 0) return 0;
  bool negative = v < 0;
  int64_t a = negative ? -v : v;
  int64_t q = a / s, r = a % s;
  if (r > s / 2) ++q;
  return static_cast<int32_t>(negative ? -q : q);
}

uint16_t computestep(int32_t major, int32_t minor) {
  if (major < shortmajor) return steps[major][minor];
  int64_t p = static_cast<int64_t>(minor) * one;
  int64_t q = p / major, r = p % major;
  if (r > major / 2) ++q;
  return static_cast<uint16_t>(q);
}

// The working form of an edge during set-up.
struct work {
  int64_t X, Y;  // start, 16.16
  int32_t ex, ey;
  int32_t k;
  uint16_t s;
  uint8_t kind;
  int32_t lb = 0, la = 0, rb = 0, ra = 0;
  int32_t x() const { return static_cast<int32_t>(X >> 16); }
  int32_t y() const { return static_cast<int32_t>(Y >> 16); }
  void setx(int32_t v) { X = static_cast<int64_t>(v) << 16; }
  void sety(int32_t v) { Y = static_cast<int64_t>(v) << 16; }
};

void store(const work& w, edgerecord* e, uint8_t reject) {
  e->x = static_cast<int32_t>(w.X);
  e->y = static_cast<int32_t>(w.Y);
  e->endx = static_cast<int16_t>(w.ex);
  e->endy = static_cast<int16_t>(w.ey);
  e->step = w.s;
  e->count = static_cast<int16_t>(reject ? 0 : w.k);
  e->kind = w.kind;
  e->reject = reject;
  e->leftbefore = static_cast<int16_t>(w.lb);
  e->leftafter = static_cast<int16_t>(w.la);
  e->rightbefore = static_cast<int16_t>(w.rb);
  e->rightafter = static_cast<int16_t>(w.ra);
}

// An edge rejected only horizontally still tells the filler that the outline
// runs outside on that side on the rows it spans inside the window. The rows
// follow any that the shortening already counted below the edge's end.
uint8_t rejectsideways(work w, uint8_t code, int32_t y1, int32_t y2, const cliprect& c, edgerecord* e) {
  int32_t from = std::max(y1, c.top), to = std::min(y2, c.bottom);
  w.sety(from);
  w.ey = from - 1;
  int32_t rows = std::max(0, to - from + 1);
  (code & outleft ? w.la : w.ra) += rows;
  store(w, e, code);
  return code;
}

uint8_t outcodeof(int32_t x, const cliprect& c) { return x < c.left ? outleft : x > c.right ? outright : 0; }

// The early reject on the ends as they stand: wholly below or above, or both
// ends beyond the same side. The record keeps the ends, so that rows counted
// by the shortening stay beside them.
uint8_t rejectends(work w, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const cliprect& c, edgerecord* e) {
  uint8_t code = y1 > c.bottom ? outbelow : y2 < c.top ? outabove : 0;
  if (code == 0) {
    // The start's above bit and the end's below bit are never shared.
    uint8_t shared = outcodeof(x1, c) & outcodeof(x2, c);
    return shared ? rejectsideways(w, shared, y1, y2, c, e) : 0;
  }
  w.setx(x1);
  w.sety(y1);
  w.ex = x2;
  w.ey = y2;
  store(w, e, code);
  return code;
}

uint8_t horizontaledge(int32_t x1, int32_t x2, int32_t y, bool clip, edgerecord* e) {
  work w{};
  w.kind = x1 == x2 ? singlepoint : x1 > x2 ? horizontalswapped : horizontal;
  if (x1 > x2) std::swap(x1, x2);
  w.setx(x1);
  w.sety(y);
  w.ex = x2;
  w.ey = y;
  w.k = x2 - x1 + 1;
  if (!clip) {
    store(w, e, 0);
    return 0;
  }
  cliprect c = windowclip();
  uint8_t code = 0;
  if (y < c.top) {
    code = outabove;
    w.sety(c.top);
    w.ey = c.top;
  } else if (y > c.bottom) {
    code = outbelow;
    w.sety(c.bottom + 1);
    w.ey = c.bottom + 1;
  } else if (x2 < c.left) {
    code = outleft;
    w.la = 1;
  } else if (x1 > c.right) {
    code = outright;
    w.ra = 1;
  } else {
    x1 = std::max(x1, c.left);
    x2 = std::min(x2, c.right);
    w.setx(x1);
    w.ex = x2;
    w.k = x2 - x1 + 1;
  }
  store(w, e, code);
  return code;
}

// Rows of the window's vertical range between two rows (from inclusive, to
// exclusive), for the row counts of the shortening moves.
int32_t rowsinside(int32_t from, int32_t to, const cliprect& c) {
  if (from > to) std::swap(from, to);
  return std::max(0, std::min(to, c.bottom + 1) - std::max(from, c.top));
}

uint8_t setup(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool clip, edgerecord* e) {
  if (y1 > y2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  if (y1 == y2) return horizontaledge(x1, x2, y1, clip, e);
  cliprect c = clip ? windowclip() : cliprect{INT32_MIN / 4, INT32_MAX / 4, INT32_MIN / 4, INT32_MAX / 4};
  work w{};
  w.kind = unset;
  if (clip)
    if (uint8_t code = rejectends(w, x1, y1, x2, y2, c, e)) return code;
  // Very long edges are then shortened by quarters until both ends lie
  // within +-16000, so that the differences fit 16 bits.
  if (y2 - y1 > 32767 || std::abs(x2 - x1) > 32767) {
    int32_t q = ((y2 >> 1) - (y1 >> 1)) >> 1, r = ((x2 >> 1) - (x1 >> 1)) >> 1;
    auto movestart = [&] {
      (x1 < c.left ? w.lb : w.rb) += rowsinside(y1, y1 + q, c);
      x1 += r;
      y1 += q;
    };
    auto moveend = [&] {
      (x2 < c.left ? w.la : w.ra) += rowsinside(y2 - q + 1, y2 + 1, c);
      x2 -= r;
      y2 -= q;
    };
    // The moves stop once the ends lie beyond the same side (the check below
    // rejects such an edge) or less than a move apart: the rounded quarters
    // could otherwise carry one end past the other, and the ends fit by then.
    auto mustsettle = [&] {
      return y2 - y1 < q || (clip && (y1 > c.bottom || y2 < c.top || (outcodeof(x1, c) & outcodeof(x2, c))));
    };
    for (int guard = 0; guard < 8 && y1 <= -16000 && !mustsettle(); ++guard) movestart();
    for (int guard = 0; guard < 16 && !mustsettle(); ++guard) {
      if (y2 >= 16000) moveend();
      else if (x1 <= -16000 || x1 >= 16000) movestart();
      else if (x2 <= -16000 || x2 >= 16000) moveend();
      else break;
    }
    if (!clip) w.lb = w.la = w.rb = w.ra = 0;
    else if (uint8_t code = rejectends(w, x1, y1, x2, y2, c, e)) return code;
  }
  int32_t dy = y2 - y1, dx = x2 - x1, adx = std::abs(dx);
  w.setx(x1);
  w.sety(y1);
  w.ex = x2;
  w.ey = y2;
  if (dx == 0) {
    w.kind = vertical;
    w.k = dy + 1;
  } else if (adx == dy) {
    w.kind = dx > 0 ? diagonalright : diagonalleft;
    w.k = dy + 1;
  } else if (adx < dy) {
    w.kind = dx > 0 ? steepright : steepleft;
    w.s = computestep(dy, adx);
    w.k = dy + 1;
  } else {
    w.kind = dx > 0 ? flatright : flatleft;
    w.s = computestep(adx, dy);
    w.k = adx + 1;
  }
  if (!clip) {
    store(w, e, 0);
    return 0;
  }
  const int64_t s = w.s;
  const int32_t T = c.top, B = c.bottom, L = c.left, R = c.right;
  if (w.y() < T) {
    int32_t r = T - w.y();
    switch (w.kind) {
      case vertical: w.k -= r; w.sety(T); break;
      case diagonalleft: w.setx(w.x() - r); w.k -= r; w.sety(T); break;
      case diagonalright: w.setx(w.x() + r); w.k -= r; w.sety(T); break;
      case steepleft: w.X -= s * r; w.k -= r; w.sety(T); break;
      case steepright: w.X += s * r; w.k -= r; w.sety(T); break;
      case flatleft:
      case flatright: {
        int32_t n = div(static_cast<int64_t>(r) * one, w.s);
        int32_t x = w.x() + (w.kind == flatleft ? -n : n);
        w.k -= n;
        w.Y += s * n;
        if (w.k <= 0) {
          // Only the row moves to the top: the fraction stepped to stays.
          w.k = 1;
          w.Y = (static_cast<int64_t>(T) << 16) | (w.Y & 0xFFFF);
          x = w.ex;
          // In a one-row window that fraction would put the pixel below it.
          if (rnd(w.Y) > B) {
            store(w, e, outbelow);
            return outbelow;
          }
        }
        w.setx(x);
        break;
      }
    }
  }
  if (w.ey > B) {
    int32_t r = w.ey - B;
    w.ey = B;
    switch (w.kind) {
      case vertical: w.k -= r; break;
      case diagonalleft: w.ex += r; w.k -= r; break;
      case diagonalright: w.ex -= r; w.k -= r; break;
      case steepleft: w.k -= r; w.ex = rnd(w.X - s * (w.k - 1)); break;
      case steepright: w.k -= r; w.ex = rnd(w.X + s * (w.k - 1)); break;
      case flatleft:
      case flatright: {
        int32_t n = std::max(0, div(static_cast<int64_t>(B) * one - w.Y, w.s));
        w.ex = w.x() + (w.kind == flatleft ? -n : n);
        w.k = n + 1;
        break;
      }
    }
  }
  // The start's x is its integer part, except that it lies right of the
  // window only when it rounds past the last column.
  auto startcode = [&]() -> uint8_t { return w.x() < L ? outleft : rnd(w.X) > R ? outright : 0; };
  if (uint8_t shared = startcode() & outcodeof(w.ex, c)) return rejectsideways(w, shared, y1, y2, c, e);
  auto invisible = [&](uint8_t code) { return rejectsideways(w, code, y1, y2, c, e); };
  if (startcode() == outleft || w.ex < L) {
    switch (w.kind) {
      case vertical: return invisible(outleft);
      case diagonalleft: { int32_t r = L - w.ex; w.ex = L; w.ey -= r; w.k -= r; w.la += r; break; }
      case diagonalright: { int32_t r = L - w.x(); w.setx(L); w.Y += static_cast<int64_t>(r) << 16; w.k -= r; w.lb += r; break; }
      case steepleft: {
        w.ex = L;
        int32_t n = w.X < static_cast<int64_t>(L) * one ? 1 : div(w.X - static_cast<int64_t>(L) * one, w.s) + 1;
        w.la += w.k - n;
        w.k = n;
        w.ey = w.y() + n - 1;
        break;
      }
      case steepright: {
        int32_t n = div(static_cast<int64_t>(L) * one - w.X, w.s);
        w.k -= n;
        if (w.k <= 0) return invisible(outleft);
        w.Y += static_cast<int64_t>(n) << 16;
        w.X += s * n;
        w.lb += n;
        break;
      }
      case flatleft: {
        w.k = w.x() - L + 1;
        w.ex = L;
        int32_t ney = rnd(w.Y + s * (w.k - 1));
        w.la += w.ey - ney;
        w.ey = ney;
        break;
      }
      case flatright: {
        int32_t n = L - w.x();
        w.setx(L);
        w.k -= n;
        w.lb += rnd(w.Y + s * n) - rnd(w.Y);
        w.Y += s * n;
        break;
      }
    }
  }
  if (startcode() == outright || w.ex > R) {
    switch (w.kind) {
      case vertical: return invisible(outright);
      case diagonalleft: { int32_t r = w.x() - R; w.setx(R); w.Y += static_cast<int64_t>(r) << 16; w.k -= r; w.rb += r; break; }
      case diagonalright: { int32_t r = w.ex - R; w.ex = R; w.ey -= r; w.k -= r; w.ra += r; break; }
      case steepleft: {
        int32_t n = div(w.X - static_cast<int64_t>(R) * one, w.s);
        w.k -= n;
        if (w.k <= 0) return invisible(outright);
        w.Y += static_cast<int64_t>(n) << 16;
        w.X -= s * n;
        w.rb += n;
        break;
      }
      case steepright: {
        w.ex = R;
        if (w.X > static_cast<int64_t>(R) * one) return invisible(outright);
        int32_t n = div(static_cast<int64_t>(R) * one - w.X, w.s) + 1;
        w.ra += w.k - n;
        w.k = n;
        w.ey = w.y() + n - 1;
        break;
      }
      case flatleft: {
        int32_t n = w.x() - R;
        w.setx(R);
        w.k -= n;
        w.rb += rnd(w.Y + s * n) - rnd(w.Y);
        w.Y += s * n;
        break;
      }
      case flatright: {
        w.k = R + 1 - w.x();
        w.ex = R;
        int32_t ney = rnd(w.Y + s * (w.k - 1));
        w.ra += w.ey - ney;
        w.ey = ney;
        break;
      }
    }
  }
  if (w.k <= 0) return invisible(w.ex < L || w.x() < L ? outleft : outright);
  store(w, e, 0);
  return 0;
}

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

uint16_t steptable(int major, int minor) { return steps[major][minor]; }

uint8_t setupedge(int16_t x1, int16_t y1, int16_t x2, int16_t y2, edgerecord* e) {
  return setup(x1, y1, x2, y2, true, e);
}

uint8_t setupedgenoclip(int16_t x1, int16_t y1, int16_t x2, int16_t y2, edgerecord* e) {
  setup(x1, y1, x2, y2, false, e);
  return 0;
}

void drawline(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t colour) {
  edgerecord e;
  if (setupedge(x1, y1, x2, y2, &e) != 0 || e.count <= 0) return;
  e.colour = colour;
  driver::current->plotline(&e);
}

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
