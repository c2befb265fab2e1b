// Pixels, rectangles, spans and lines of the EGA driver against per-pixel
// models, on a video page and in a window in memory that lacks a plane.
#include <random>

#include "engine/polygon.h"
#include "tests/drivers/ega/fixture.h"

namespace egatest {
namespace {

// 48 pixels make six whole byte columns, which is why the calls to `scribble` pass W / 8.
constexpr int W = 48, H = 12;

class Drawing : public Ega {
 protected:
  struct target {
    const char* name;
    uint8_t planes;
  };
  // The number is a mask of the planes present: 11 is binary 1011, without the bit worth 4. The
  // models mask their colours with it, so colour 5 is expected as 1 in the window.
  static constexpr target targets[] = {{"hidden page", 15}, {"window without plane 2", 11}};
  void maketarget(const target& t) {
    if (t.planes == 15) {
      ega::drawhidden();
      scribble(W / 8, H);
    } else {
      makewindow(W, H, t.planes);
    }
  }
};

enum class fn { fill, andf, orf, xorf };

// The model for one pixel. Callers mask the colour with the target's planes first; a fill ignores
// the old value.
uint8_t applied(uint8_t d, uint8_t colour, fn f) {
  switch (f) {
    case fn::andf: return d & colour;
    case fn::orf: return d | colour;
    case fn::xorf: return d ^ colour;
    default: return colour;
  }
}

TEST_F(Drawing, RectanglesCombineTheColourAcrossByteBoundariesAndClipToByteColumns) {
  using entry = void (*)(int16_t, int16_t, int16_t, int16_t, uint16_t);
  const struct {
    const char* name;
    fn f;
    bool clip;
    entry draw;
  } entries[] = {
      {"fillrect", fn::fill, true, ega::fillrect},      {"fillrectnc", fn::fill, false, ega::fillrectnc},
      {"andrect", fn::andf, true, ega::andrect},        {"andrectnc", fn::andf, false, ega::andrectnc},
      {"orrect", fn::orf, true, ega::orrect},           {"orrectnc", fn::orf, false, ega::orrectnc},
      {"xorrect", fn::xorf, true, ega::xorrect},        {"xorrectnc", fn::xorf, false, ega::xorrectnc},
  };
  for (const target& t : targets) {
    maketarget(t);
    driver::shared::setclip(12, 37, 2, 9);  // pixels 8 to 31 of rows 2 to 8
    // The columns from -6 to 39 in steps of 5 reach all eight bit positions within a byte, and the
    // widths run from empty to more than two bytes, so left and right edge masks meet in many
    // combinations.
    for (const auto& e : entries)
      for (int x = -6; x < 40; x += 5)
        for (int w : {-1, 0, 1, 2, 7, 8, 9, 17})
          for (int y : {-1, 1, 5}) {
            const int h = 4;
            // The entries without clipping are given only rectangles wholly inside the area, since
            // nothing would hold back their writes outside it.
            if (!e.clip && (x < 0 || y < 0 || x + w > W || y + h > H)) continue;
            uint8_t colour = static_cast<uint8_t>((x + w + y) % 15 + 1);
            scribble(W / 8, H);
            image expected = capture(W, H);
            // For widths of -1 and 0 the inner loop does not run, so the test demands that such a
            // rectangle changes nothing.
            for (int yy = y; yy < y + h; ++yy)
              for (int xx = x; xx < x + w; ++xx) {
                // The clip window, 12 to 37, widens on the left to 8 and shrinks on the right to
                // 32, because both edges are rounded down to a byte.
                if (e.clip && (xx < 8 || xx >= 32 || yy < 2 || yy >= 9)) continue;
                expected.at(xx, yy) = applied(expected.at(xx, yy), colour & t.planes, e.f);
              }
            e.draw(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(w), h,
                   static_cast<uint16_t>(colour * 0x1111));
            ASSERT_EQ(capture(W, H), expected) << t.name << ", " << e.name << " " << x << "," << y << " " << w;
          }
    EXPECT_STARTUP_REGISTERS();
  }
  expectguards();
}

// The rectangle covers columns 3 to 32, so both edges fall inside a byte. AND with all ones and OR
// with zero are neutral, so one comparison at the end covers all four calls.
TEST_F(Drawing, XorTwiceRestoresAndTheNeutralColoursChangeNothing) {
  ega::drawhidden();
  scribble(W / 8, H);
  image before = capture(W, H);
  ega::xorrectnc(3, 1, 30, 7, 0x9999);
  ega::xorrectnc(3, 1, 30, 7, 0x9999);
  ega::andrectnc(3, 1, 30, 7, 0xFFFF);
  ega::orrectnc(3, 1, 30, 7, 0x0000);
  EXPECT_EQ(capture(W, H), before);
}

TEST_F(Drawing, PixelsClipToWholeByteColumns) {
  for (const target& t : targets) {
    maketarget(t);
    driver::shared::setclip(12, 20, 1, 3);  // byte column 1 only
    // Captured once per target; the plots below add to it and are compared together at the end.
    image expected = capture(W, H);
    for (int x : {7, 8, 11, 15, 16, 23})
      for (int y : {0, 1, 2, 3}) {
        ega::plotpixel(static_cast<int16_t>(x), static_cast<int16_t>(y), 0x5555);
        // Pixel 8 is drawn although the window starts at 12, and pixel 16 is not although it ends
        // at 20: only the byte column counts, not the exact edge.
        if (x >= 8 && x < 16 && y >= 1 && y < 3) expected.at(x, y) = 5 & t.planes;
      }
    // Lies outside the clip window on purpose, as this entry must ignore it. In the window without
    // plane 2, colour 12 leaves 8.
    ega::plotpixelnc(40, 10, 0xCCCC);
    expected.at(40, 10) = 12 & t.planes;
    EXPECT_EQ(capture(W, H), expected) << t.name;
    EXPECT_STARTUP_REGISTERS();
  }
}

TEST_F(Drawing, SpansFillTheirRowsByThePatternOfEvenAndOddRows) {
  // The fixed seed makes every run try the same spans, so a trial number in a failure can be
  // reproduced.
  std::mt19937 random(7);
  for (const target& t : targets) {
    maketarget(t);
    for (int trial = 0; trial < 60; ++trial) {
      // The last row is at most 3 + 8 - 1 = 10, which stays inside the 12 rows.
      int16_t first = static_cast<int16_t>(random() % 4), rows = static_cast<int16_t>(1 + random() % 8);
      int16_t left[8], right[8];
      for (int r = 0; r < rows; ++r) {
        left[r] = static_cast<int16_t>(random() % W);
        // Ends are inclusive. About one span in five ends a pixel before its start and must draw
        // nothing; the others reach at most column 47.
        right[r] = static_cast<int16_t>(random() % 5 == 0 ? left[r] - 1 : left[r] + random() % (W - left[r]));
      }
      uint16_t pattern = static_cast<uint16_t>(random());
      uint8_t colour = static_cast<uint8_t>(random() % 16), second = static_cast<uint8_t>(random() % 16);
      // Trials take turns: 0 is solid, 1 dithered with a second colour, 2 stippled, where clear
      // pattern bits leave the old pixel.
      int kind = trial % 3;
      scribble(W / 8, H);
      image expected = capture(W, H);
      for (int r = 0; r < rows; ++r) {
        // Even rows use the pattern's high byte and odd rows its low one, by the row on the screen
        // and not by the place in the span list. Bit 7 belongs to the leftmost pixel.
        uint8_t bits = static_cast<uint8_t>((first + r) % 2 == 0 ? pattern >> 8 : pattern);
        for (int x = left[r]; x <= right[r]; ++x) {
          bool set = bits >> (7 - x % 8) & 1;
          uint8_t& d = expected.at(x, first + r);
          if (kind == 0) d = colour & t.planes;
          if (kind == 1) d = (set ? second : colour) & t.planes;
          if (kind == 2 && set) d = colour & t.planes;
        }
      }
      if (kind == 0) ega::solidspans(left, right, first, rows, static_cast<uint16_t>(colour * 0x1111));
      if (kind == 1) ega::setdither(left, right, first, rows, static_cast<uint16_t>(colour * 0x1111), second, pattern);
      if (kind == 2) ega::setstipple(left, right, first, rows, static_cast<uint16_t>(colour * 0x1111), pattern);
      ASSERT_EQ(capture(W, H), expected) << t.name << " trial " << trial;
      // The word is left exchanged once for every row, and once more when
      // the first row is even.
      if (kind != 0) {
        // With first row 1 and three rows there are three exchanges and the word ends up swapped;
        // with first row 2 there are four and it is back as it was.
        bool exchanged = (rows + ((first & 1) == 0)) % 2 == 1;
        EXPECT_EQ(driver::pattern().pattern, exchanged ? static_cast<uint16_t>(pattern << 8 | pattern >> 8) : pattern);
      }
    }
    EXPECT_STARTUP_REGISTERS();
  }
  expectguards();
}

// Coordinates are 16.16 fixed point, and the fields not given here are zero.
engine::polygon::edgerecord edge(int32_t x, int32_t y, uint16_t step, int16_t count, uint8_t kind, uint16_t colour) {
  engine::polygon::edgerecord e{};
  e.x = x;
  e.y = y;
  e.step = step;
  e.count = count;
  e.kind = kind;
  e.colour = colour;
  return e;
}

TEST_F(Drawing, LinesWalkTheirCasesPixelByPixel) {
  using namespace engine::polygon;
  struct linecase {
    const char* what;
    edgerecord e;
    std::vector<std::pair<int, int>> pixels;      // on a video page
    std::vector<std::pair<int, int>> inwindow;    // where they differ in a window
  };
  const int32_t half = 0x8000, one = 0x10000;
  // A step of 0x8000 moves half a pixel at a time, and halves round up. Steep left from x = 10
  // passes 10, 9.5, 9 and 8.5, which gives columns 10, 10, 9 and 9; steep right passes 10, 10.5,
  // 11 and 11.5 and gives 10, 11, 11 and 12. The flat cases do the same with the row.
  const linecase cases[] = {
      {"horizontal", edge(3 * one, 2 * one, 0, 4, horizontal, 0x3333), {{3, 2}, {4, 2}, {5, 2}, {6, 2}}, {}},
      {"vertical from a rounded y", edge(5 * one, 2 * one + half, 0, 3, vertical, 0x3333), {{5, 3}, {5, 4}, {5, 5}},
       {{5, 2}, {5, 3}, {5, 4}}},
      {"diagonal left across a byte", edge(8 * one, 1 * one, 0, 3, diagonalleft, 0x3333), {{8, 1}, {7, 2}, {6, 3}}, {}},
      {"diagonal right", edge(14 * one, 0, 0, 3, diagonalright, 0x3333), {{14, 0}, {15, 1}, {16, 2}}, {}},
      {"steep left", edge(10 * one, 0, 0x8000, 4, steepleft, 0x3333), {{10, 0}, {10, 1}, {9, 2}, {9, 3}}, {}},
      {"steep right", edge(10 * one, 0, 0x8000, 4, steepright, 0x3333), {{10, 0}, {11, 1}, {11, 2}, {12, 3}}, {}},
      {"flat left", edge(20 * one, 0, 0x8000, 4, flatleft, 0x3333), {{20, 0}, {19, 1}, {18, 1}, {17, 2}}, {}},
      {"flat right", edge(20 * one, 0, 0x8000, 4, flatright, 0x3333), {{20, 0}, {21, 1}, {22, 1}, {23, 2}}, {}},
      {"single point", edge(30 * one, 6 * one, 0, 1, singlepoint, 0x3333), {{30, 6}}, {}},
  };
  for (const target& t : targets) {
    maketarget(t);
    for (const linecase& c : cases) {
      scribble(W / 8, H);
      image expected = capture(W, H);
      // An empty second list means that the window behaves like the page. Only the vertical line
      // differs: from y = 2.5 it starts at row 3 on a page but at row 2 in a window.
      const auto& pixels = t.planes != 15 && !c.inwindow.empty() ? c.inwindow : c.pixels;
      for (auto [x, y] : pixels) expected.at(x, y) = 3 & t.planes;
      ega::plotline(&c.e);
      EXPECT_EQ(capture(W, H), expected) << t.name << ", " << c.what;
    }
    EXPECT_STARTUP_REGISTERS();
  }
}

TEST_F(Drawing, CopyrectCopiesTheDisplayedPageOntoTheDrawnOne) {
  scribble();
  // Taken before `drawhidden`, because the captures after it read the page being drawn on, which
  // the copy fills.
  image shown = capture();
  ega::drawhidden();
  ega::clearwindow(0);
  ega::copyrect(0, 0, 320, 200, 0);
  EXPECT_EQ(capture(), shown);
  ega::clearwindow(0);
  ega::copyrect(13, 2, 20, 3, 16);  // byte columns 1 and 2 to 3 and 4
  image moved = capture(W, H);
  // Columns 24 to 39 of rows 2 to 4 must hold what was 16 pixels to their left on the displayed
  // page; everything else must still be the cleared 0.
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      EXPECT_EQ(moved.at(x, y), x >= 24 && x < 40 && y >= 2 && y < 5 ? shown.at(x - 16, y) : 0) << x << "," << y;
  EXPECT_STARTUP_REGISTERS();
}

}  // namespace
}  // namespace egatest
