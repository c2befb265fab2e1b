// The atlas pictures that are not track pieces: the terrain, the warning
// markers, the toolbar, the page buttons and the five landscapes of the
// background chooser.
#include <cmath>

#include "editorart.h"

namespace datagen::editorart {

namespace {

// One bit for each corner of the cell, so a set of raised corners is a sum and 15 means all four.
enum : uint8_t { ul = 1, ur = 2, ll = 4, lr = 8 };
// Indexed by terrain code. Codes 0 to 5 are flat, 6 is raised all over, 7 to 10 raise one side, 11
// to 14 one corner and 15 to 18 three corners.
constexpr uint8_t raised[19] = {0, 0, 0, 0, 0, 0, 15, ul | ur, ul | ll, ll | lr, ur | lr, ul, ll, lr, ur,
                                ul | ur | ll, ul | ll | lr, ur | ll | lr, ul | ur | lr};

// Height 0 (plain) to 1 (plateau) at u, v across the cell.
float height(uint8_t corners, float u, float v) {
  // Adds the horizontal and vertical distances from a corner, so points of equal distance lie on a
  // diagonal: for the lower right corner, u = v = 0.75 gives 0.5.
  auto distance = [&](uint8_t corner) {
    return (corner & (ur | lr) ? 1 - u : u) + (corner & (ll | lr) ? 1 - v : v);
  };
  int count = __builtin_popcount(corners);
  if (count == 4) return 1;
  if (count == 0) return 0;
  // One raised corner slopes down to 0 at the cell's diagonal and stays flat beyond it.
  if (count == 1) return std::max(0.0f, 1 - distance(corners));
  // Three raised corners are the reverse: 15 & ~corners leaves the one low corner, and the ground
  // climbs from it to full height at the diagonal.
  if (count == 3) return std::min(1.0f, distance(static_cast<uint8_t>(15 & ~corners)));
  // Two corners make an even slope across the cell. The table holds only pairs along a side, so
  // the last return stands for the right-hand side.
  if (corners == (ul | ur)) return 1 - v;
  if (corners == (ll | lr)) return v;
  if (corners == (ul | ll)) return 1 - u;
  return u;
}

rgba grass(float x, float y, float h) {
  rgba base = mix(colour(0x4A963A), colour(0x66B04C), h);
  // Doubling the coordinates gives grains of half a pixel, finer than the final pixels, so they
  // soften when averaged.
  return scaled(base, 0.93f + 0.12f * noise(static_cast<int>(x * 2), static_cast<int>(y * 2), 11));
}

rgba water(float x, float y) {
  // The inner sine bends the wave fronts, and the narrow tops above 0.85 become light crests.
  float wave = std::sin(x * 0.9f + std::sin(y * 0.7f) * 2.0f + y * 0.4f);
  return wave > 0.85f ? colour(0x6AA4E8) : scaled(colour(0x2A62B6), 0.95f + 0.08f * noise(int(x), int(y), 5));
}

// Which side of the cell's diagonal is under water for shores 2 to 5.
float shoreside(int code, float u, float v) {
  // Positive values are water, negative ones land, and 0 is the diagonal itself. Code 2 has its
  // water at the lower left, 3 at the lower right, 4 at the upper right and 5 at the upper left.
  switch (code) {
    case 2: return v - u;
    case 3: return u + v - 1;
    case 4: return u - v;
    default: return 1 - u - v;
  }
}

// Icons go onto the panel background through the mask colour: a point is
// either the icon, blended over the panel, or not there at all.
std::vector<uint32_t> againstpanel(const canvas& c) {
  std::vector<uint32_t> pixels = c.pixels();
  for (uint32_t& p : pixels) {
    float a = (p >> 24) / 255.0f;
    // Below 0.45 the pixel becomes the opaque mask colour; from there up it is blended with the
    // panel and made opaque. An edge pixel with alpha 128 is kept as about half icon and half
    // panel, so no partly clear pixel leaves this function.
    if (a < 0.45f) {
      p = 0xFFFF00FF;
      continue;
    }
    rgba over = mix(colour(0x1E1E32), colour(p & 0xFFFFFF), a);
    p = 0xFF000000 | uint32_t(over.r * 255 + 0.5f) << 16 | uint32_t(over.g * 255 + 0.5f) << 8 |
        uint32_t(over.b * 255 + 0.5f);
  }
  return pixels;
}

void digit(canvas& c, int d, float x, float y, rgba ink) {
  static const char* const shapes[10][7] = {
      {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."},
      {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."},
      {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"},
      {".###.", "#...#", "....#", "..##.", "....#", "#...#", ".###."},
      {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."},
      {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."},
      {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."},
      {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."},
      {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."},
      {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}};
  // Each mark becomes a box of one pixel, so a digit is 5 x 7 pixels with its upper left corner at
  // x, y. d must be 0 to 9.
  for (int row = 0; row < 7; ++row)
    for (int column = 0; column < 5; ++column)
      if (shapes[d][row][column] == '#') c.box(x + column, y + row, x + column + 1, y + row + 1, ink);
}

}  // namespace

canvas paintterrain(int code) {
  canvas c(1, 1);
  c.shade([code](float x, float y) -> std::optional<rgba> {
    float u = x / 16, v = y / 16;
    if (code == 1) return water(x, y);
    if (code >= 2 && code <= 5) {
      float s = shoreside(code, u, v);
      // The beach is a band of 0.08 to each side of the diagonal, between the water and flat
      // grass.
      if (s > 0.08f) return water(x, y);
      if (s > -0.08f) return colour(0xDCC890);
      return grass(x, y, 0);
    }
    uint8_t corners = code < 19 ? raised[code] : 0;
    // The slope is taken from heights 0.02 of a cell to either side. At the cell's edge this reads
    // slightly outside 0 to 1, which the height formulas allow.
    float h = height(corners, u, v), e = 0.02f;
    float gx = (height(corners, u + e, v) - height(corners, u - e, v)) / (2 * e);
    float gy = (height(corners, u, v + e) - height(corners, u, v - e)) / (2 * e);
    // Lit from the top, a little from the left: slopes falling towards the light are
    // brighter, and no two directions of slope look alike.
    float light = 1 + 0.3f * gy + 0.16f * gx;
    // A side raised at the bottom gives gy = 1 and light 1.3, one raised at the top 0.7; raised at
    // the right gives 1.16, at the left 0.84.
    rgba g = scaled(grass(x, y, h), light);
    // Contour lines at a quarter, half and three quarters of the height.
    if ((std::fabs(gx) + std::fabs(gy)) > 0.1f)
      for (float level : {0.25f, 0.5f, 0.75f})
        if (std::fabs(h - level) < 0.035f) g = scaled(g, 0.78f);
    return g;
  });
  return c;
}

canvas paintmarker(const std::string& which) {
  canvas c(1, 1);
  if (which == "terrain") {
    c.shade([](float x, float y) -> std::optional<rgba> {
      // Lines of equal x + y run diagonally, so this makes slanting stripes: two units of one
      // colour, then two of the other.
      return std::fmod(x + y, 4.0f) < 2 ? colour(0x8C2C9A) : colour(0x2A1030);
    });
    c.circle({8, 8}, 4.5f, colour(0xFFFFFF));
    c.circle({8, 8}, 2.8f, colour(0x8C2C9A));
  } else if (which == "slope") {
    c.shade([](float x, float y) -> std::optional<rgba> {
      // x - y can fall almost to -16, and fmod keeps the sign of its argument; adding 32 keeps it
      // positive and the stripes even.
      return std::fmod(x - y + 32, 5.0f) < 2.5f ? colour(0xF0A020) : colour(0x302010);
    });
    c.polygon({{8, 2.5f}, {14, 13.5f}, {2, 13.5f}}, colour(0xFFFFFF));
    c.polygon({{8, 4.8f}, {12.2f, 12.3f}, {3.8f, 12.3f}}, colour(0xD02020));
    c.box(7.4f, 6.5f, 8.6f, 10, colour(0xFFFFFF));
    c.box(7.4f, 10.6f, 8.6f, 11.6f, colour(0xFFFFFF));
  } else if (which == "tile") {
    c.box(0.5f, 0.5f, 15.5f, 15.5f, colour(0x600000, 0.45f));
    c.line({3, 3}, {13, 13}, 2.4f, colour(0xFF3030));
    c.line({13, 3}, {3, 13}, 2.4f, colour(0xFF3030));
  } else if (which == "water") {
    c.shade([](float x, float y) -> std::optional<rgba> {
      bool border = x < 2.5f || y < 2.5f || x > 13.5f || y > 13.5f;
      if (border) return std::fmod(x + y, 4.0f) < 2 ? colour(0xE02020) : colour(0xFFFFFF);
      return water(x, y);
    });
  } else if (which == "roadup" || which == "roadacross") {
    // The banks the road is cut into the slope with, either side of it.
    bool up = which == "roadup";
    // One shader serves both directions by swapping the axes. The banks lie evenly about the
    // middle at 8, and everything between and beyond them stays clear.
    c.shade([up](float x, float y) -> std::optional<rgba> {
      float along = up ? y : x, across = up ? x : y;
      bool bank = (across >= 1.5f && across < 4) || (across > 12 && across <= 14.5f);
      if (!bank) return std::nullopt;
      return std::fmod(along, 4.0f) < 2 ? colour(0x5A4630, 0.85f) : colour(0xB8A070, 0.85f);
    });
  } else {
    // The plain filler markers of the code view: an arrow to the owner.
    c.box(1, 1, 15, 15, colour(0x101828, 0.65f));
    point tip = which == "diagonal" ? point{3, 3} : which == "below" ? point{8, 2.5f} : point{2.5f, 8};
    point tail = which == "diagonal" ? point{12, 12} : which == "below" ? point{8, 13.5f} : point{13.5f, 8};
    c.line(tip, tail, 1.8f, colour(0xFFFFFF));
    // Scaled to length 1, this direction places the arrow's head: its corners lie 5 back from the
    // tip and 3 to either side. For "below", with the tip at (8, 2.5), they are (5, 7.5) and (11,
    // 7.5).
    float dx = tail.x - tip.x, dy = tail.y - tip.y, n = std::hypot(dx, dy);
    dx /= n, dy /= n;
    c.polygon({tip, {tip.x + 5 * dx - 3 * dy, tip.y + 5 * dy + 3 * dx}, {tip.x + 5 * dx + 3 * dy, tip.y + 5 * dy - 3 * dx}},
              colour(0xFFFFFF));
  }
  return c;
}

// Three icons, each 32 x 32 pixels, side by side on one canvas; the x coordinates below count from
// the left edge of the whole strip.
canvas painttoolbar() {
  canvas c(6, 2);
  // New: a blank sheet with a bright star.
  c.polygon({{7, 4}, {20, 4}, {26, 10}, {26, 28}, {7, 28}}, colour(0xF4F4F0));
  c.polygon({{20, 4}, {26, 10}, {20, 10}}, colour(0xB8B8C4));
  for (int i = 0; i < 5; ++i) c.line({10, 14 + 3.0f * i}, {22, 14 + 3.0f * i}, 0.8f, colour(0xC8C8D8));
  // Save: a disk with its shutter and label.
  c.box(38, 4, 58, 28, colour(0x2C4C9C));
  c.box(42, 4, 54, 12, colour(0xC8CCD4));
  c.box(49, 5.5f, 52, 10.5f, colour(0x2C4C9C));
  c.box(41, 16, 55, 27, colour(0xF0F0F0));
  for (int i = 0; i < 3; ++i) c.line({43, 19 + 3.0f * i}, {53, 19 + 3.0f * i}, 0.8f, colour(0x9090A8));
  // Load: an open folder with an arrow out of it.
  c.polygon({{67, 9}, {76, 9}, {79, 12}, {91, 12}, {91, 27}, {67, 27}}, colour(0xC89628));
  // The front of the folder is painted over its back and reaches further right, which makes it
  // look open. The arrow has to follow both to stay in sight.
  c.polygon({{70, 16}, {94, 16}, {89, 27}, {66, 27}}, colour(0xF0C040));
  c.polygon({{80, 2}, {86, 8}, {82, 8}, {82, 14}, {78, 14}, {78, 8}, {74, 8}}, colour(0x40C860));
  return c;
}

canvas painthoverframe() {
  canvas c(2, 2);
  // The second box leaves a frame 1.5 pixels wide. The outermost pixel is left clear, and
  // panelpixels turns it into the mask colour.
  c.box(1, 1, 31, 31, colour(0x3C5078));
  c.box(2.5f, 2.5f, 29.5f, 29.5f, colour(0x2A3454));
  return c;
}

canvas paintpagebuttons() {
  canvas c(6, 2);
  rgba frame = colour(0x8C8CA8), ink = colour(0xFFFFFF);
  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < 6; ++column) {
      float x = 16.0f * column, y = 16.0f * row;
      // Paints what lies in the outer box but not in the inner one, a frame one pixel wide. The
      // lambda copies x and y, so each button gets its own position.
      c.shade([=](float px, float py) -> std::optional<rgba> {
        bool inbox = px >= x + 0.5f && px <= x + 15.5f && py >= y + 0.5f && py <= y + 15.5f;
        bool inner = px > x + 1.5f && px < x + 14.5f && py > y + 1.5f && py < y + 14.5f;
        return inbox && !inner ? std::optional<rgba>(frame) : std::nullopt;
      });
      if (column < 5) {
        // Five numbers to a row: row 1, column 4 is page 10, the only one with two digits. A
        // single digit is centred, with 5.5 pixels free on either side.
        int page = row * 5 + column + 1;
        if (page < 10) digit(c, page, x + 5.5f, y + 4.5f, ink);
        else digit(c, 1, x + 2.5f, y + 4.5f, ink), digit(c, 0, x + 8.5f, y + 4.5f, ink);
      } else if (row == 0) {
        c.polygon({{x + 2.5f, y + 12.5f}, {x + 7, y + 4}, {x + 10, y + 8}, {x + 11.5f, y + 6}, {x + 13.5f, y + 12.5f}},
                  colour(0x5CC050));
      } else {
        c.polygon({{x + 8, y + 3}, {x + 13.5f, y + 12.5f}, {x + 2.5f, y + 12.5f}}, colour(0x5CC050));
        // The circle and the triangle above it form a drop; the triangle's base at y + 9.5 lies
        // inside the circle, so no corner sticks out.
        c.circle({x + 6, y + 10}, 2.6f, colour(0x4C8CE8));
        c.polygon({{x + 6, y + 5.5f}, {x + 8.3f, y + 9.5f}, {x + 3.7f, y + 9.5f}}, colour(0x4C8CE8));
      }
    }
  }
  return c;
}

// Returns bare pixels without a width, so the caller has to know how many cells wide the canvas
// was.
std::vector<uint32_t> panelpixels(const canvas& c) { return againstpanel(c); }

}  // namespace datagen::editorart
