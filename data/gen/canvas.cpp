// The filled shapes of the picture sources and the reading of their words.
#include "canvas.h"

#include <algorithm>
#include <cmath>

namespace datagen::drawing {

// Takes the next word and moves on, so calls must follow the order of the values on the line. The
// messages quote w[0], which needs at least one word in w.
double words::number() {
  if (next >= w.size()) fail(where + ": \"" + w[0] + "\" needs more numbers");
  const std::string& s = w[next++];
  size_t used = 0;
  double v = 0;
  try {
    v = std::stod(s, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  // stod stops at the first character it can't use: "12px" gives used 2 of 4 and fails here. It
  // also reads "inf" and "nan", which isfinite turns away.
  if (used != s.size() || !std::isfinite(v)) fail(where + ": \"" + s + "\" is no number");
  return v;
}

const std::string& words::word() {
  if (next >= w.size()) fail(where + ": \"" + w[0] + "\" needs more words");
  return w[next++];
}

std::string words::rest() {
  std::string joined;
  // Leaves next at the end, so more() is false afterwards; with no words left the result is empty.
  for (; next < w.size(); ++next) joined += (joined.empty() ? "" : " ") + w[next];
  return joined;
}

void fillpolygon(canvas& c, const std::vector<double>& xy, int colour) {
  const size_t n = xy.size() / 2;
  for (int y = 0; y < c.p.height; ++y) {
    const double yc = y + 0.5;
    std::vector<double> crossings;
    for (size_t i = 0; i < n; ++i) {
      double x0 = xy[2 * i], y0 = xy[2 * i + 1], x1 = xy[2 * ((i + 1) % n)], y1 = xy[2 * ((i + 1) % n) + 1];
      // The half-open test counts a corner lying on yc once where the outline passes through it,
      // which keeps crossings in pairs. A level edge never passes it, so y1 - y0 is not zero.
      if ((y0 <= yc) != (y1 <= yc)) crossings.push_back(x0 + (yc - y0) * (x1 - x0) / (y1 - y0));
    }
    std::sort(crossings.begin(), crossings.end());
    // Crossings 2.3 and 5.5 fill x 2 to 4: ceil(1.8) is 2, and the centre 5.5 is already outside.
    for (size_t i = 0; i + 1 < crossings.size(); i += 2)
      for (int x = static_cast<int>(std::ceil(crossings[i] - 0.5)); x + 0.5 < crossings[i + 1]; ++x) c.set(x, y, colour);
  }
}

void ring(canvas& c, double cx, double cy, double r0, double r1, int colour) {
  for (int y = 0; y < c.p.height; ++y)
    for (int x = 0; x < c.p.width; ++x) {
      const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      // r1 itself is left out, so rings sharing a radius don't overlap.
      if (d >= r0 && d < r1) c.set(x, y, colour);
    }
}

void ellipse(canvas& c, double cx, double cy, double rx, double ry, int colour) {
  if (rx <= 0 || ry <= 0) return;
  for (int y = std::max(0, static_cast<int>(cy - ry)); y < c.p.height && y <= cy + ry; ++y)
    for (int x = std::max(0, static_cast<int>(cx - rx)); x < c.p.width && x <= cx + rx; ++x) {
      const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
      if (dx * dx + dy * dy < 1) c.set(x, y, colour);
    }
}

void line(canvas& c, double x0, double y0, double x1, double y1, double width, int colour) {
  // The floor keeps a line of no length from dividing by zero; its corners then coincide and
  // nothing is filled.
  const double l = std::max(std::hypot(x1 - x0, y1 - y0), 1e-9);
  const double nx = -(y1 - y0) / l * width / 2, ny = (x1 - x0) / l * width / 2;
  fillpolygon(c, {x0 + nx, y0 + ny, x1 + nx, y1 + ny, x1 - nx, y1 - ny, x0 - nx, y0 - ny}, colour);
}

}  // namespace datagen::drawing
