// Pixels, rectangles, spans, lines and discs of the MCGA build.
#include "tests/support/mcgafixture.h"

#include <algorithm>

#include "engine/display.h"
#include "engine/polygon.h"

namespace mcgatest {
namespace {

class Drawing : public Mcga {
 protected:
  // The clip rectangle is smaller than the window on all four sides, which leaves a border where a
  // clipping mistake shows. Drawable pixels are x 4..35 and y 3..20.
  void SetUp() override {
    makewindow(40, 24);
    driver::shared::setclip(4, 36, 3, 21);
  }
  const driver::window& win() const { return driver::current->currentwindow(); }
  // Left and top belong to the clip rectangle, right and bottom do not: (35, 20) is the last pixel
  // inside and x = 36 is already outside. The limits come from the current window, not from the
  // constants in SetUp.
  bool inclip(int x, int y) const {
    return x >= win().clipleft && x < win().clipright && y >= win().cliptop && y < win().clipbottom;
  }
};

TEST_F(Drawing, RectanglesAndPixelsClipAgainstTheClipRectangle) {
  struct testcase {
    int16_t x, y, w, h;
  };
  // In order: inside, whole window, over the top left, over the bottom right, the first and the
  // last visible pixel, starting on the right limit, ending just before the left one (x 0..3), no
  // width, negative height.
  const testcase cases[] = {{5, 5, 3, 2}, {0, 0, 40, 24}, {-5, 2, 10, 3}, {34, 19, 10, 10}, {4, 3, 1, 1},
                            {35, 20, 1, 1}, {36, 5, 2, 2}, {0, 5, 4, 2}, {10, 10, 0, 5}, {10, 10, 5, -1}};
  for (testcase c : cases) {
    for (bool xorred : {false, true}) {
      scribble();
      image expected = capture();
      // Builds the expected picture pixel by pixel on the captured background. A zero or negative
      // size never enters the loops, so nothing may change. The colour passed is 125Ah, yet 5Ah is
      // expected: only the low byte reaches the pixels.
      for (int y = c.y; y < c.y + c.h; ++y)
        for (int x = c.x; x < c.x + c.w; ++x)
          if (inclip(x, y)) expected.at(x, y) = xorred ? expected.at(x, y) ^ 0x5A : 0x5A;
      (xorred ? mcga::xorrect : mcga::fillrect)(c.x, c.y, c.w, c.h, 0x125A);
      EXPECT_EQ(capture(), expected) << c.x << "," << c.y << " " << c.w << "x" << c.h << (xorred ? " xor" : "");
    }
    // The same corners serve as single pixels; (-5, 2) and (36, 5), for example, must leave the
    // picture as it was.
    scribble();
    image expected = capture();
    if (inclip(c.x, c.y)) expected.at(c.x, c.y) = 0x33;
    mcga::plotpixel(c.x, c.y, 0x33);
    EXPECT_EQ(capture(), expected) << "pixel " << c.x << "," << c.y;
  }
  expectguards();
}

TEST_F(Drawing, XorTwiceRestoresAndUnclippedFormsIgnoreTheClip) {
  scribble();
  image before = capture();
  // Covers x 1..37 and y 1..21, one or more pixels beyond the clip rectangle on every side.
  mcga::xorrectnc(1, 1, 37, 21, 0xFF);
  mcga::xorrectnc(1, 1, 37, 21, 0xFF);
  EXPECT_EQ(capture(), before);
  // Both places lie in the window but outside the clip rectangle, so a form that clipped would
  // leave the background there.
  mcga::fillrectnc(0, 0, 2, 2, 9);
  mcga::plotpixelnc(39, 23, 9);
  image after = capture();
  EXPECT_EQ(after.at(0, 0), 9);
  EXPECT_EQ(after.at(1, 1), 9);
  EXPECT_EQ(after.at(39, 23), 9);
}

TEST_F(Drawing, SpanFillers) {
  // Both ends of a span are inclusive. Row 1 runs from 10 to 9 and is empty, row 2 is one pixel,
  // and row 3 spans the full 40 pixels, which shows that the fillers do not clip to x 4..35.
  int16_t left[4] = {3, 10, 6, 0}, right[4] = {10, 9, 6, 39};
  scribble();
  image expected = capture();
  for (int r = 0; r < 4; ++r)
    for (int x = left[r]; x <= right[r]; ++x) expected.at(x, 5 + r) = 0x77;
  mcga::solidspans(left, right, 5, 4, 0x77);
  EXPECT_EQ(capture(), expected);

  // Dither: on an even row the high byte; 80h sets only x = 8 of 3..10.
  scribble();
  expected = capture();
  for (int x = 3; x <= 10; ++x) expected.at(x, 4) = x == 8 ? 2 : 1;
  mcga::setdither(left, right, 4, 1, 1, 2, 0x8000);
  EXPECT_EQ(capture(), expected);
  EXPECT_EQ(driver::pattern().pattern, 0x8000);  // exchanged twice

  // Stipple on an odd row takes the low byte and leaves the word exchanged.
  scribble();
  // Bit 7 of the pattern byte belongs to x % 8 == 0. With 81h in 3..10 that gives x = 7 (01h) and
  // x = 8 (80h); the other pixels keep the background.
  expected = capture();
  for (int x = 3; x <= 10; ++x)
    if (0x81 & (0x80 >> (x % 8))) expected.at(x, 7) = 6;
  mcga::setstipple(left, right, 7, 1, 6, 0x0081);
  EXPECT_EQ(capture(), expected);
  EXPECT_EQ(driver::pattern().pattern, 0x8100);
  // A following call on an even row takes that row's byte from the old low byte.
  scribble();
  // stipplespans takes no pattern argument and works with the word left by setstipple, so these
  // calls depend on their order. Row 8 takes the high byte of 8100h, 81h again, and x = 7 and 8
  // are lit.
  expected = capture();
  for (int x = 3; x <= 10; ++x)
    if (0x81 & (0x80 >> (x % 8))) expected.at(x, 8) = 6;
  mcga::stipplespans(left, right, 8, 1, 6);
  EXPECT_EQ(capture(), expected);
  scribble();
  image before = capture();
  // A row count of zero or below must draw nothing, although the span arrays hold valid rows.
  mcga::solidspans(left, right, 5, 0, 1);
  mcga::solidspans(left, right, 5, -3, 1);
  EXPECT_EQ(capture(), before);
}

// Every line through the edge set-up and plotline: the pixels lie on one row
// or column per major step, join up and end on both end points.
TEST_F(Drawing, LinesOfEveryCaseJoinTheirEndPoints) {
  // Opens the clip rectangle to the whole window, because some end points lie on its border, such
  // as (39, 0) and (1, 23).
  driver::shared::setclip(0, 40, 0, 24);
  struct line {
    int16_t x1, y1, x2, y2;
  };
  // Horizontal and vertical lines, exact diagonals, steep and shallow slopes to both sides,
  // reversed end points and a single point.
  const line lines[] = {{2, 2, 30, 2},  {30, 3, 2, 3},   {5, 1, 5, 20},  {20, 2, 10, 12}, {10, 2, 20, 12},
                        {20, 1, 17, 22}, {17, 1, 20, 22}, {35, 2, 3, 9},  {3, 2, 35, 9},   {8, 8, 8, 8},
                        {30, 20, 2, 1}, {1, 23, 39, 0}};
  for (line l : lines) {
    mcga::fillrect(0, 0, 40, 24, 0);
    engine::polygon::drawline(l.x1, l.y1, l.x2, l.y2, 15);
    image img = capture();
    // One pixel per step along the longer axis, both ends included: (30, 20) to (2, 1) has dx 28
    // and dy 19, so 29 pixels. The single point has major 0 and lights one.
    int dx = std::abs(l.x2 - l.x1), dy = std::abs(l.y2 - l.y1), major = std::max(dx, dy);
    int lit = static_cast<int>(std::count(img.pixels.begin(), img.pixels.end(), 15));
    EXPECT_EQ(lit, major + 1) << l.x1 << "," << l.y1 << " " << l.x2 << "," << l.y2;
    EXPECT_EQ(img.at(l.x1, l.y1), 15);
    EXPECT_EQ(img.at(l.x2, l.y2), 15);
  }
}

TEST_F(Drawing, ClippedLinesDrawTheVisiblePartOfTheWholeLine) {
  driver::shared::setclip(0, 40, 0, 24);
  struct line {
    int16_t x1, y1, x2, y2;
  };
  const line lines[] = {{-10, 5, 50, 5}, {5, -10, 5, 40},  {-5, -5, 30, 30}, {45, -3, 10, 32},
                        {-8, 0, 50, 20}, {-3, -30, 12, 50}, {50, 2, -20, 9},  {38, -10, 33, 40}};
  // Moving everything by 40 brings x -20..50 to 20..90 and y -30..50 to 10..90, so the whole line
  // fits into 120 x 100 and serves as the reference.
  for (line l : lines) {
    // The whole line in a wide window, then the same line clipped.
    farptr wide = mcga::windowdef(120, 100, 15);
    driver::shared::setwindow(wide);
    mcga::fillrect(0, 0, 120, 100, 0);
    engine::polygon::drawline(static_cast<int16_t>(l.x1 + 40), static_cast<int16_t>(l.y1 + 40),
                              static_cast<int16_t>(l.x2 + 40), static_cast<int16_t>(l.y2 + 40), 15);
    image whole = capture();
    farptr small = mcga::windowdef(120, 100, 15);
    driver::shared::setwindow(small);
    mcga::fillrect(0, 0, 120, 100, 0);
    // The 40 x 24 area moved by the same 40, so the line meets the edges where its untranslated
    // coordinates say.
    driver::shared::setclip(40, 80, 40, 64);
    engine::polygon::drawline(static_cast<int16_t>(l.x1 + 40), static_cast<int16_t>(l.y1 + 40),
                              static_cast<int16_t>(l.x2 + 40), static_cast<int16_t>(l.y2 + 40), 15);
    image clipped = capture();
    int differences = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 120; ++x) {
        bool inside = x >= 40 && x < 80 && y >= 40 && y < 64;
        uint8_t want = inside ? whole.at(x, y) : 0;
        if (clipped.at(x, y) != want) ++differences;
      }
    // Clipped lines may deviate slightly from the whole line. One pixel moved within the clip area
    // already counts as two differences, one missing and one extra.
    EXPECT_LE(differences, 2) << l.x1 << "," << l.y1 << " " << l.x2 << "," << l.y2;
    engine::display::releasewindow(small);
    engine::display::releasewindow(wide);
  }
}

TEST_F(Drawing, DiscProfileAndRows) {
  using driver::shared::discprofile;
  EXPECT_EQ(discprofile(1, 0), 1);
  EXPECT_EQ((std::vector<int>{discprofile(2, 0), discprofile(2, 1)}), (std::vector<int>{2, 3}));
  EXPECT_EQ((std::vector<int>{discprofile(3, 0), discprofile(3, 1), discprofile(3, 2)}), (std::vector<int>{3, 4, 4}));
  std::vector<int> ten;
  // Index 0 is the narrowest row and the values never fall towards index 9, the widest.
  for (int i = 0; i < 10; ++i) ten.push_back(discprofile(10, i));
  EXPECT_EQ(ten, (std::vector<int>{5, 8, 9, 10, 11, 11, 12, 12, 12, 13}));

  mcga::table.drawvisible();
  // Size 0 must draw nothing, while size 1 must at least light its centre.
  mcga::table.drawdisc(100, 100, 0, 9);
  image none = capture();
  EXPECT_EQ(std::count(none.pixels.begin(), none.pixels.end(), 9), 0);
  mcga::table.drawdisc(100, 100, 1, 9);
  EXPECT_EQ(capture().at(100, 100), 9);
  mcga::fillrect(0, 0, 320, 200, 0);
  mcga::table.drawdisc(100, 100, 16, 9);
  image img = capture();
  // Half widths from the outermost row to the centre, looked up with 6 - |row|. Row 0 takes 9,
  // giving 19 pixels from x = 91; rows -6 and 6 take 5, giving 11 from x = 95. Rows beyond 6 stay
  // empty.
  const int widths[] = {5, 6, 7, 8, 8, 9, 9};
  for (int row = -8; row <= 8; ++row) {
    int n = 0, first = -1;
    for (int x = 0; x < 320; ++x)
      if (img.at(x, 100 + row) == 9) {
        ++n;
        if (first < 0) first = x;
      }
    int i = 6 - std::abs(row);
    if (std::abs(row) > 6) {
      EXPECT_EQ(n, 0) << row;
      continue;
    }
    EXPECT_EQ(n, 2 * widths[i] + 1) << "row " << row;
    EXPECT_EQ(first, 100 - widths[i]) << "row " << row;
  }
}

TEST_F(Drawing, ClippedDiscsAreTheVisiblePartOfTheWholeDisc) {
  struct disc {
    int16_t x, y;
    uint16_t size;
  };
  mcga::table.drawvisible();
  // Discs over two corners, the top and the left edge, then two large ones of neighbouring sizes
  // at the centre.
  for (disc d : {disc{10, 10, 30}, disc{300, 190, 40}, disc{160, 5, 48}, disc{3, 100, 20}, disc{160, 100, 97},
                 disc{160, 100, 98}}) {
    driver::shared::setclip(0, 320, 0, 200);
    mcga::fillrect(0, 0, 320, 200, 0);
    mcga::table.drawdisc(d.x, d.y, d.size, 4);
    image whole = capture();
    mcga::fillrect(0, 0, 320, 200, 0);
    driver::shared::setclip(8, 310, 8, 194);
    mcga::table.drawdisc(d.x, d.y, d.size, 4);
    image clipped = capture();
    int lit = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) {
        bool inside = x >= 8 && x < 310 && y >= 8 && y < 194;
        // Unlike the lines, discs allow no deviation: each pixel inside the clip must match and
        // each one outside must stay 0.
        EXPECT_EQ(clipped.at(x, y), inside ? whole.at(x, y) : 0) << d.size << " at " << x << "," << y;
        lit += whole.at(x, y) == 4;
      }
    // Without this, a disc that drew nothing in both passes would match itself and pass.
    EXPECT_GT(lit, 0) << d.size;
  }
}

TEST_F(Drawing, ADiscNearACornerWhoseRowsAreAllAboveTheClipDrawsNothing) {
  // By the half widths tested above, even the widest row ends at x = -6 + 9 = 3, one short of the
  // clip's left edge at 4.
  scribble();
  image before = capture();
  // Rows 3 .. 9 lie inside vertically only where the disc is narrow enough to
  // miss the clip's left edge.
  mcga::table.drawdisc(-6, 0, 16, 1);
  EXPECT_EQ(capture(), before);
}

}  // namespace
}  // namespace mcgatest
