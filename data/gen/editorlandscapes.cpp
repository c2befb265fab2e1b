// The five landscapes of the background chooser, each a strip of ten cells:
// desert, tropical coast, mountains, city and farmland.
#include <cmath>

#include "editorart.h"

namespace datagen::editorart {

namespace {

void sky(canvas& c, uint32_t top, uint32_t horizon, float ground) {
  // Blends from the top colour to the horizon colour by height: with the ground at 10, y = 5 is
  // halfway. Points below stay as they were, for the painters that follow.
  c.shade([=](float, float y) -> std::optional<rgba> {
    return y < ground ? std::optional<rgba>(mix(colour(top), colour(horizon), y / ground)) : std::nullopt;
  });
}

void ground(canvas& c, float from, uint32_t near, uint32_t far) {
  c.shade([=](float x, float y) -> std::optional<rgba> {
    if (y < from) return std::nullopt;
    // The far colour lies at the upper edge and the near one at the bottom of the cell. The noise
    // varies the brightness between 0.94 and 1.04, in grains one pixel wide and half a pixel high.
    return scaled(mix(colour(far), colour(near), (y - from) / (16 - from)),
                  0.94f + 0.1f * noise(static_cast<int>(x), static_cast<int>(y * 2), 9));
  });
}

// A ridge line of hills or dunes from a sum of waves, filled below.
void ridge(canvas& c, float base, float amplitude, float wavelength, float phase, rgba fill, float bottom = 16) {
  c.shade([=](float x, float y) -> std::optional<rgba> {
    // The first wave lifts the crest by 0 to one amplitude and the second shifts it by up to 0.3
    // of one either way. A base of 10 with amplitude 3 therefore keeps the crest between 6.1 and
    // 10.9.
    float top = base - amplitude * (0.5f + 0.5f * std::sin(x / wavelength + phase)) -
                amplitude * 0.3f * std::sin(x / (wavelength * 0.37f) + phase * 2);
    return y >= top && y < bottom ? std::optional<rgba>(fill) : std::nullopt;
  });
}

void pine(canvas& c, float x, float base, float size) {
  c.polygon({{x, base - size}, {x + size * 0.45f, base}, {x - size * 0.45f, base}}, colour(0x1E5A32));
  c.box(x - 0.4f, base, x + 0.4f, base + 1, colour(0x4A3020));
}

void palmtree(canvas& c, float x, float base) {
  c.line({x, base}, {x + 1, base - 7}, 0.9f, colour(0x6A4A2A));
  // Since y grows downwards, negative angles point up. The added 1.5 makes the tips droop: the
  // last frond, at 0.1, ends about 4 to the right of the crown and 1.75 below it.
  for (float a : {-2.6f, -2.0f, -1.2f, -0.5f, 0.1f})
    c.line({x + 1, base - 7}, {x + 1 + 4 * std::cos(a), base - 7 + 2.5f * std::sin(a) + 1.5f}, 1.0f, colour(0x2E8A34));
}

void saguaro(canvas& c, float x, float base) {
  rgba green = colour(0x3A7A36);
  c.box(x - 0.7f, base - 7, x + 0.7f, base, green);
  c.box(x - 3, base - 4, x - 0.7f, base - 3, green);
  c.box(x - 3, base - 6, x - 2, base - 3, green);
  c.box(x + 0.7f, base - 5, x + 2.5f, base - 4, green);
  c.box(x + 1.5f, base - 7, x + 2.5f, base - 4, green);
}

void desert(canvas& c) {
  // Each landscape is painted from back to front, because later shapes cover earlier ones. Here
  // the ground hides the lower part of the first ridge, and the second ridge then rises over the
  // ground.
  sky(c, 0x5A9AD8, 0xF0DCA8, 10);
  c.circle({130, 4}, 2.5f, colour(0xFFF0A0));
  ridge(c, 10, 3, 9, 0.5f, colour(0xC89A5A));
  ground(c, 11, 0xE0B870, 0xC8A060);
  ridge(c, 13, 1.5f, 5, 2, colour(0xD8AC64));
  for (float x : {18.0f, 57.0f, 101.0f, 146.0f}) saguaro(c, x, 13);
}

void tropical(canvas& c) {
  sky(c, 0x3C8CE0, 0xA8E0F8, 9);
  c.shade([](float x, float y) -> std::optional<rgba> {
    if (y < 9 || y >= 12) return std::nullopt;
    return std::sin(x * 0.8f + y * 3) > 0.9f ? colour(0xBCE8F8) : colour(0x1E8CC8);
  });
  ground(c, 12, 0xF0DC9C, 0xE4CC88);
  // The bottom limit of 9.5 matters: without it the hills, painted after the sea and the beach,
  // would fill both down to the lower edge.
  ridge(c, 9, 2, 6, 1, colour(0x2E7A3C), 9.5f);
  for (float x : {12.0f, 44.0f, 83.0f, 120.0f, 150.0f}) palmtree(c, x, 14);
}

void alpine(canvas& c) {
  sky(c, 0x2E6CC0, 0xC8E0F4, 12);
  for (float x : {10.0f, 42.0f, 78.0f, 112.0f, 146.0f}) {
    c.polygon({{x - 16, 13}, {x, 1.5f}, {x + 16, 13}}, colour(0x6A7488));
    // The snow cap's outer corners follow the mountain's sides, which have dropped to about 4.7 at
    // 4.5 pixels from the peak; the inner corners give it a ragged lower edge.
    c.polygon({{x - 4.5f, 4.8f}, {x, 1.5f}, {x + 4.5f, 4.8f}, {x + 2, 4}, {x, 5.5f}, {x - 2, 4}}, colour(0xF4F8FC));
  }
  ground(c, 12.5f, 0xF4F8FC, 0xDCE6F0);
  // The noise moves each tree by 0 to 3 pixels, so the even step of 13 does not show.
  for (float x = 6; x < 160; x += 13) pine(c, x + 3 * noise(static_cast<int>(x), 1, 2), 14, 5);
}

void city(canvas& c) {
  sky(c, 0x283C78, 0xE8906C, 13);
  for (int i = 0; i < 22; ++i) {
    // Widths run from 5.5 to 7.5, so a house at most touches the next one 7.5 further on, and
    // heights from 4 to 13, so no roof passes the top edge. The second argument of noise keeps
    // width, height and shade independent of each other.
    float x = i * 7.5f, w = 5.5f + 2 * noise(i, 1, 3), h = 4 + 9 * noise(i, 2, 3);
    rgba wall = scaled(colour(0x3C4058), 0.8f + 0.4f * noise(i, 3, 3));
    c.box(x, 13 - h, x + w, 13, wall);
    // Windows start one pixel below the roof. The house number seeds the noise, so the pattern of
    // lit windows differs from house to house.
    for (float wy = 14 - h; wy < 12; wy += 2)
      for (float wx = x + 1; wx < x + w - 1; wx += 2)
        if (noise(static_cast<int>(wx * 3), static_cast<int>(wy * 3), i) > 0.45f)
          c.box(wx, wy, wx + 0.8f, wy + 0.8f, colour(0xF8D870));
  }
  ground(c, 13, 0x505058, 0x404048);
  c.shade([](float x, float y) -> std::optional<rgba> {
    return y > 14.3f && y < 14.8f && std::fmod(x, 6) < 3 ? std::optional<rgba>(colour(0xF0E0A0)) : std::nullopt;
  });
}

void country(canvas& c) {
  sky(c, 0x4A94E0, 0xD0ECF8, 10);
  ridge(c, 9, 3, 11, 0, colour(0x5AA248));
  ridge(c, 12, 2, 7, 1.7f, colour(0x4A9238));
  c.shade([](float x, float y) -> std::optional<rgba> {
    if (y < 13) return std::nullopt;
    // Fields are 12 pixels wide and alternate: x from 0 to 12 is green, 12 to 24 yellow.
    return static_cast<int>(x / 12) % 2 ? colour(0xC8B050) : colour(0x6CAA40);
  });
  for (float x : {22.0f, 70.0f, 131.0f}) {
    c.circle({x, 9.5f}, 2.5f, colour(0x24642C));
    c.box(x - 0.4f, 11.5f, x + 0.4f, 13, colour(0x4A3020));
  }
  c.box(96, 8, 104, 13, colour(0xB03A2E));
  c.polygon({{95, 8}, {100, 5}, {105, 8}}, colour(0x5A2A20));
  c.box(99, 10.5f, 101, 13, colour(0xF0F0F0));
}

}  // namespace

// The strip is 160 x 16 pixels. Any number outside 0 to 3 gives the farmland.
canvas paintbackground(int background) {
  canvas c(10, 1);
  switch (background) {
    case 0: desert(c); break;
    case 1: tropical(c); break;
    case 2: alpine(c); break;
    case 3: city(c); break;
    default: country(c); break;
  }
  return c;
}

}  // namespace datagen::editorart
