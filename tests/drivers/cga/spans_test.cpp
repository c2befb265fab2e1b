// CGA span fillers and lines against the per-pixel model: the span masks at
// byte boundaries, the colour byte by row, the pattern rows and the pattern
// bits by the destination byte's offset, and the line cases' pixels.
#include "drivers/cga/multipixel.h"
#include "engine/polygon.h"
#include "tests/drivers/cga/cga.h"

namespace cgatest {
namespace {

struct spanmodel {
  filler kind;
  uint16_t colour, pattern;
  uint8_t second;
};

class Spans : public Cga {
 protected:
  void check(const spanmodel& m, const std::vector<int16_t>& left, const std::vector<int16_t>& right, int16_t first) {
    checkspans(m.kind, m.colour, m.pattern, m.second, true, left, right, first);
  }
};

TEST_F(Spans, EveryFillerCoversExactlyItsSpans) {
  struct spans {
    const char* what;
    std::vector<int16_t> left, right;
    int16_t first;
  };
  const spans shapes[] = {
      {"rows 10 and 11", {0, 0}, {319, 319}, 10},
      {"pixels 1 and 2 of byte 1", {5}, {6}, 3},
      {"one pixel at each place in a byte", {0, 5, 10, 15}, {0, 5, 10, 15}, 7},
      {"from the middle of a byte to the middle of another", {3, 6, 1}, {9, 17, 30}, 98},
      {"skipped rows where the right end is left of the left", {20, 30, 20}, {40, 29, 40}, 0},
      {"across the banks at the bottom", {100, 99, 98}, {120, 121, 122}, 197},
  };
  const spanmodel fillers[] = {
      {filler::solid, 0x55AA, 0, 0},
      {filler::solid, 0xE41B, 0, 0},
      {filler::dither, 0x1B1B, 0xAA55, 0xFF},
      {filler::dither, 0x00E4, 0x00FF, 0xFF},
      {filler::stipple, 0x55AA, 0x8421, 0},
      {filler::stipple, solid(3), 0xF00F, 0},
  };
  for (const auto& s : shapes)
    for (const auto& f : fillers) {
      SCOPED_TRACE(std::string(s.what) + ", filler " + std::to_string(static_cast<int>(f.kind)) + " colour " +
                   std::to_string(f.colour));
      check(f, s.left, s.right, s.first);
    }
}

TEST_F(Spans, DitherTakesTheLowPatternByteOnEvenRows) {
  const int16_t left[] = {0, 0}, right[] = {31, 31};
  driver::pattern() = {0x00FF, 0xFF};
  driver::current->ditherspans(left, right, 0, 2, 0x0000);
  for (int x = 0; x < 32; ++x) {
    EXPECT_EQ(pixel(x, 0), 3) << x;  // every bit set: the second colour
    EXPECT_EQ(pixel(x, 1), 0) << x;  // no bit set: the colour
  }
}

// In a window of an odd number of bytes a row, every other row starts at an
// odd offset and takes the pattern's other half first.
TEST_F(Spans, PatternBitsFollowTheByteOffset) {
  makewindow(20, 4);
  check({filler::dither, 0x0000, 0xF0F0, 0xFF}, {0, 0, 0, 0}, {19, 19, 19, 19}, 0);
  EXPECT_EQ(pixel(0, 0), 3);
  EXPECT_EQ(pixel(0, 1), 0);  // offset 21
  expectguards();
}

TEST_F(Spans, SetditherAndSetstippleStoreThePatternFirst) {
  const int16_t left[] = {0}, right[] = {7};
  driver::current->setdither(left, right, 0, 1, 0x0000, 0x00AA, 0x000F);
  EXPECT_EQ(driver::pattern().pattern, 0x000F);
  EXPECT_EQ(driver::pattern().second, 0xAA);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(pixel(x, 0), x < 4 ? 0 : 2) << x;
  driver::current->setstipple(left, right, 0, 1, solid(1), 0x0080);
  EXPECT_EQ(driver::pattern().pattern, 0x0080);
  EXPECT_EQ(pixel(0, 0), 1);
  EXPECT_EQ(pixel(1, 0), 0);
}

engine::polygon::edgerecord edge(uint8_t kind, int32_t x, int32_t y, int16_t count, uint16_t colour,
                                 uint16_t step = 0) {
  engine::polygon::edgerecord e{};
  e.x = x;
  e.y = y;
  e.kind = kind;
  e.count = count;
  e.colour = colour;
  e.step = step;
  return e;
}

// Each pixel of a line takes the colour byte's bits at its own place: E4h
// gives colour 3 at x mod 4 = 0, then 2, 1, 0.
TEST_F(Spans, LinePixelsTakeTheColourBitsAtTheirPlace) {
  using namespace engine::polygon;
  struct line {
    const char* what;
    edgerecord e;
    std::vector<std::pair<int, int>> pixels;
  };
  const line cases[] = {
      {"a horizontal run over three bytes", edge(horizontal, 3 << 16, 5 << 16, 10, 0x00E4),
       {{3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}, {8, 5}, {9, 5}, {10, 5}, {11, 5}, {12, 5}}},
      {"a vertical run across the banks", edge(vertical, 6 << 16, 7 << 16, 3, 0x00E4), {{6, 7}, {6, 8}, {6, 9}}},
      {"a diagonal to the right", edge(diagonalright, 2 << 16, 2 << 16, 4, 0x00E4), {{2, 2}, {3, 3}, {4, 4}, {5, 5}}},
      {"a diagonal to the left", edge(diagonalleft, 9 << 16, 0, 3, 0x00E4), {{9, 0}, {8, 1}, {7, 2}}},
  };
  for (const auto& l : cases) {
    SCOPED_TRACE(l.what);
    scribble();
    image want = capture();
    for (auto [x, y] : l.pixels) want.at(x, y) = static_cast<uint8_t>(3 - x % 4);
    driver::current->plotline(&l.e);
    image got = capture();
    EXPECT_EQ(got, want) << differences(got, want);
  }
}

TEST_F(Spans, TheSinglePixelCaseIsPlottedAtTheTruncatedStart) {
  scribble();
  image want = capture();
  want.at(5, 9) = 2;
  engine::polygon::edgerecord e = edge(engine::polygon::singlepoint, 0x58000, 0x98000, 1, 0xFF02);
  driver::current->plotline(&e);
  image got = capture();
  EXPECT_EQ(got, want) << differences(got, want);
}

}  // namespace
}  // namespace cgatest
