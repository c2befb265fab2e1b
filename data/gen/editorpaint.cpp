// The painter under Quarvel's atlas pictures: sample points four to a pixel
// in each direction, shapes tested at each, the result averaged down.
#include <algorithm>
#include <cmath>

#include "editorart.h"

namespace datagen::editorart {

namespace {

// Sixteen samples make a pixel, so a cell is 64 x 64 samples and edges come out in up to 17 steps
// of coverage.
constexpr int grain = 4;  // sample points per pixel, each way
constexpr int cellsize = 16;

float clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

}  // namespace

rgba colour(uint32_t rgb, float alpha) {
  return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, alpha};
}

rgba mix(rgba a, rgba b, float t) {
  // t is not limited here; a value outside 0 to 1 runs past the two colours, so callers pass a
  // fraction.
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

rgba scaled(rgba c, float factor) {
  // Brightening mixes towards white by the excess over 1: a factor of 1.15 goes 15 percent of the
  // way, and 2 or more gives white. Alpha is kept either way.
  if (factor >= 1) return mix(c, {1, 1, 1, c.a}, clamp01(factor - 1));
  return {c.r * factor, c.g * factor, c.b * factor, c.a};
}

float noise(int x, int y, int seed) {
  // Unsigned arithmetic makes the overflow well defined, so the same three numbers give the same
  // value, from 0 to 1, on each run.
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

// Samples start fully transparent. Their count uses width_ and height_, which are declared first
// and so are already set.
canvas::canvas(int cellswide, int cellshigh)
    : width_(cellswide * cellsize), height_(cellshigh * cellsize),
      samples_(static_cast<size_t>(width_ * grain) * height_ * grain) {}

point canvas::unturn(float x, float y) const {
  // The drawing is turned clockwise on screen, so a sample is turned back.
  float cx = width_ / 2.0f, cy = height_ / 2.0f, u = x - cx, v = y - cy;
  // With a turn of 256 in one cell, the sample at (15, 8) reads the drawing at (8, 1): what was
  // drawn at the top appears on the right. A turn that is not a quarter leaves the drawing
  // upright.
  switch (turn_) {
    case 256: return {cx + v, cy - u};
    case 512: return {cx - u, cy - v};
    case 768: return {cx - v, cy + u};
    default: return {x, y};
  }
}

void canvas::shade(const std::function<std::optional<rgba>(float, float)>& shader) {
  int sw = width_ * grain, sh = height_ * grain;
  for (int sy = 0; sy < sh; ++sy) {
    for (int sx = 0; sx < sw; ++sx) {
      // Samples sit at 0.125, 0.375 and so on, never on a whole coordinate, so a box with whole
      // edges fills its pixels exactly.
      point p = unturn((sx + 0.5f) / grain, (sy + 0.5f) / grain);
      std::optional<rgba> c = shader(p.x, p.y);
      if (!c || c->a <= 0) continue;
      rgba& s = samples_[static_cast<size_t>(sy) * sw + sx];
      float a = clamp01(c->a);
      // Lays the colour over the sample and keeps it premultiplied, so each call covers the
      // earlier ones: black at 0.3 over opaque white leaves 0.7 in each channel and alpha 1.
      s = {c->r * a + s.r * (1 - a), c->g * a + s.g * (1 - a), c->b * a + s.b * (1 - a), a + s.a * (1 - a)};
    }
  }
}

void canvas::polygon(const std::vector<point>& corners, rgba c) {
  shade([&](float x, float y) -> std::optional<rgba> {
    bool inside = false;
    // Counts the edges crossed by a ray to the right; an odd count is inside. Starting j at the
    // last corner closes the shape, and the test on y comes first so that level edges never reach
    // the division.
    for (size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
      const point &a = corners[i], &b = corners[j];
      if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside ? std::optional<rgba>(c) : std::nullopt;
  });
}

void canvas::circle(point centre, float radius, rgba c) {
  shade([&](float x, float y) -> std::optional<rgba> {
    float dx = x - centre.x, dy = y - centre.y;
    return dx * dx + dy * dy <= radius * radius ? std::optional<rgba>(c) : std::nullopt;
  });
}

void canvas::box(float x1, float y1, float x2, float y2, rgba c) {
  polygon({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}, c);
}

void canvas::line(point a, point b, float width, rgba c) {
  path p;
  p.add(a);
  p.add(b);
  // Measuring the distance to the segment rather than to the endless line gives the stroke round
  // ends.
  shade([&](float x, float y) -> std::optional<rgba> {
    return p.near({x, y}).distance <= width / 2 ? std::optional<rgba>(c) : std::nullopt;
  });
}

std::vector<uint32_t> canvas::pixels() const {
  std::vector<uint32_t> out(static_cast<size_t>(width_) * height_);
  int sw = width_ * grain;
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      rgba sum;
      for (int j = 0; j < grain; ++j)
        for (int i = 0; i < grain; ++i) {
          const rgba& s = samples_[static_cast<size_t>(y * grain + j) * sw + x * grain + i];
          sum.r += s.r, sum.g += s.g, sum.b += s.b, sum.a += s.a;
        }
      // Averaging premultiplied samples and then dividing by alpha keeps clear samples from
      // darkening an edge. With 8 of 16 samples opaque red, the sum of 8 over 16 over 0.5 is full
      // red, and alpha rounds to 128.
      float n = grain * grain, a = sum.a / n;
      auto channel = [&](float premultiplied) {
        return static_cast<uint32_t>(std::lround(a > 0 ? clamp01(premultiplied / n / a) * 255 : 0));
      };
      uint32_t alpha = static_cast<uint32_t>(std::lround(clamp01(a) * 255));
      out[static_cast<size_t>(y) * width_ + x] =
          alpha == 0 ? 0 : alpha << 24 | channel(sum.r) << 16 | channel(sum.g) << 8 | channel(sum.b);
    }
  }
  return out;
}

void path::add(point p) {
  // The step is measured before the point is stored, while back() is still the previous one.
  float step = points.empty() ? 0 : std::hypot(p.x - points.back().x, p.y - points.back().y);
  along.push_back(along.empty() ? 0 : along.back() + step);
  points.push_back(p);
}

path::nearest path::near(point p) const {
  nearest best{1e9f, 0};
  for (size_t i = 1; i < points.size(); ++i) {
    point a = points[i - 1], b = points[i];
    float dx = b.x - a.x, dy = b.y - a.y, span = dx * dx + dy * dy;
    // The clamp keeps the foot of the perpendicular on the segment, and the test on span covers
    // two equal points in a row. A path with fewer than two points returns the distance 1e9.
    float t = span > 0 ? clamp01(((p.x - a.x) * dx + (p.y - a.y) * dy) / span) : 0;
    float d = std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
    if (d < best.distance) best = {d, along[i - 1] + t * (along[i] - along[i - 1])};
  }
  return best;
}

path curve(point from, point towards, point to, point arrival, float handle) {
  // A cubic leaving `from` along `towards` and reaching `to` along `arrival`.
  point c1{from.x + towards.x * handle, from.y + towards.y * handle};
  // The handle is taken backwards from the end, so that the curve arrives moving in the given
  // direction.
  point c2{to.x - arrival.x * handle, to.y - arrival.y * handle};
  path p;
  // 49 points make 48 straight pieces; t is exactly 0 and 1 at the ends, so the path begins and
  // finishes on the given points.
  for (int i = 0; i <= 48; ++i) {
    float t = i / 48.0f, u = 1 - t;
    p.add({u * u * u * from.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * to.x,
           u * u * u * from.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * to.y});
  }
  return p;
}

}  // namespace datagen::editorart
