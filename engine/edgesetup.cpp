// The rasterizer's edges: an edge's set-up into the walkers' form, clipped
// to the window (or not), and a line drawn from it by the driver.
#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>

#include "engine/polygon.h"
#include "engine/rasterclip.h"

namespace engine::polygon {
namespace {

constexpr int shortmajor = 50;

constexpr auto makesteps() {
  std::array<std::array<uint16_t, shortmajor>, shortmajor> t{};
  for (int major = 2; major < shortmajor; ++major)
    for (int minor = 1; minor < major; ++minor) t[major][minor] = static_cast<uint16_t>(minor * 65536 / major);
  return t;
}
constexpr auto steps = makesteps();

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

}  // namespace engine::polygon
