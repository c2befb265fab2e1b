// The rasterizer: edge set-up with clipping, the fillers, to the pixel.
#include "tests/support/mcgafixture.h"

#include <algorithm>

#include "engine/display.h"
#include "engine/polygon.h"

namespace mcgatest {
namespace {

using engine::polygon::edgerecord;
using engine::polygon::point;

class Polygons : public Mcga {
 protected:
  void SetUp() override { makewindow(100, 80); }
  static int lit(const image& img, uint8_t colour) {
    return static_cast<int>(std::count(img.pixels.begin(), img.pixels.end(), colour));
  }
  void clear() { mcga::fillrectnc(0, 0, 100, 80, 0); }
};

TEST(Steps, ShortEdgesTakeTheTableAndLongOnesARoundedStep) {
  EXPECT_EQ(engine::polygon::steptable(49, 1), 1337);
  pc::scopedmachine machine;
  engine::memory::initmemory();
  mcga::select();
  mcga::initvideo();
  edgerecord e;
  EXPECT_EQ(engine::polygon::setupedgenoclip(0, 0, 1, 49, &e), 0);
  EXPECT_EQ(e.step, 1337);
  EXPECT_EQ(e.kind, engine::polygon::steepright);
  EXPECT_EQ(e.count, 50);
  engine::polygon::setupedgenoclip(0, 0, 1, 50, &e);
  EXPECT_EQ(e.step, 1311);
  driver::current = nullptr;
}

TEST_F(Polygons, EdgeCasesOfTheSetUp) {
  struct testcase {
    const char* name;
    int16_t x1, y1, x2, y2;
    uint8_t outcode, kind;
    int16_t count;
  };
  driver::shared::setclip(10, 90, 10, 70);
  const testcase cases[] = {
      {"inside, flat right", 20, 20, 60, 30, 0, engine::polygon::flatright, 41},
      {"ends given bottom first", 60, 30, 20, 20, 0, engine::polygon::flatright, 41},
      {"vertical", 30, 15, 30, 25, 0, engine::polygon::vertical, 11},
      {"horizontal from its right end", 50, 40, 20, 40, 0, engine::polygon::horizontalswapped, 31},
      {"single point", 20, 20, 20, 20, 0, engine::polygon::singlepoint, 1},
      {"wholly above", 20, 0, 40, 9, engine::polygon::outabove, engine::polygon::unset, 0},
      {"wholly below", 20, 70, 40, 79, engine::polygon::outbelow, engine::polygon::unset, 0},
      {"wholly left", 0, 20, 9, 40, engine::polygon::outleft, engine::polygon::unset, 0},
      {"wholly right", 95, 20, 91, 40, engine::polygon::outright, engine::polygon::unset, 0},
      {"horizontal left of the window", 0, 20, 5, 20, engine::polygon::outleft, engine::polygon::horizontal, 6},
      {"vertical cut at top and bottom", 30, 0, 30, 79, 0, engine::polygon::vertical, 60},
      {"diagonal cut at the left", 0, 20, 30, 50, 0, engine::polygon::diagonalright, 21},
  };
  for (const testcase& c : cases) {
    edgerecord e;
    EXPECT_EQ(engine::polygon::setupedge(c.x1, c.y1, c.x2, c.y2, &e), c.outcode) << c.name;
    EXPECT_EQ(e.kind, c.kind) << c.name;
    if (c.outcode == 0) {
      EXPECT_EQ(e.count, c.count) << c.name;
    }
  }
  edgerecord e;
  engine::polygon::setupedge(0, 20, 5, 40, &e);
  EXPECT_EQ(e.leftafter, 21);  // rows 20 to 40 pass on the left
  engine::polygon::setupedge(0, 20, 30, 50, &e);
  EXPECT_EQ(e.leftbefore, 10);
  EXPECT_EQ(e.y >> 16, 30);
}

// Where a clipped edge starts and the rows it reports outside the window.
TEST_F(Polygons, ClippedEdgesKeepTheirStartAndTheirRowsOutside) {
  struct testcase {
    const char* name;
    int16_t left, right, top, bottom;  // the clip
    int16_t x1, y1, x2, y2;
    uint8_t outcode;
    int16_t count;
    int32_t y;  // start, 16.16
    int16_t leftbefore, leftafter, rightafter;
  };
  makewindow(320, 200);
  const testcase cases[] = {
      // Rejected on the ends as given, before any shortening moves them.
      {"long edge wholly left", 0, 320, 0, 200, -30000, -8000, -5, 25200, engine::polygon::outleft, 0, 0, 0, 200, 0},
      {"long edge left of clip left", 10, 320, 0, 200, -32768, 0, 0, 100, engine::polygon::outleft, 0, 0, 0, 101, 0},
      {"long edge wholly right", 0, 320, 0, 200, 30000, -8000, 400, 25200, engine::polygon::outright, 0, 0, 0, 0, 200},
      {"long edge wholly below", 0, 320, 0, 200, -30000, 300, 30000, 400, engine::polygon::outbelow, 0, 300 << 16, 0, 0, 0},
      // The start's left test takes its integer x: three steps are cut.
      {"steep edge starting left", 0, 320, 0, 200, -1, -4, 2, 16, 0, 14, 3 << 16, 3, 0, 0},
      // Cut at the top to its last pixel, a flat edge keeps the fraction it
      // stepped to: that pixel lies on the row below the top.
      {"flat edge ending on the top row", 0, 320, 10, 200, -100, 9, 280, 10, 0, 1, (10 << 16) + 65532, 0, 0, 0},
      {"the same in a one-row window", 0, 320, 10, 11, -100, 9, 280, 10, engine::polygon::outbelow, 0, -1, 0, 0, 0},
  };
  for (const testcase& c : cases) {
    driver::shared::setclip(c.left, c.right, c.top, c.bottom);
    edgerecord e;
    EXPECT_EQ(engine::polygon::setupedge(c.x1, c.y1, c.x2, c.y2, &e), c.outcode) << c.name;
    EXPECT_EQ(e.count, c.count) << c.name;
    if (c.y >= 0) {
      EXPECT_EQ(e.y, c.y) << c.name;
    }
    EXPECT_EQ(e.leftbefore, c.leftbefore) << c.name;
    EXPECT_EQ(e.leftafter, c.leftafter) << c.name;
    EXPECT_EQ(e.rightafter, c.rightafter) << c.name;
  }
  // Drawn, the steep edge starts at row 3 and the flat one lights (280, 11).
  driver::shared::setclip(0, 320, 0, 200);
  mcga::fillrectnc(0, 0, 320, 200, 0);
  engine::polygon::drawline(-1, -4, 2, 16, 7);
  image img = capture();
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(img.at(x, y), 0) << x << "," << y;
  EXPECT_EQ(lit(img, 7), 14);
  driver::shared::setclip(0, 320, 10, 200);
  engine::polygon::drawline(-100, 9, 280, 10, 8);
  img = capture();
  EXPECT_EQ(lit(img, 8), 1);
  EXPECT_EQ(img.at(280, 11), 8);
  expectguards();
}

// A triangle reaching far off the screen: left of the window down to where
// its upper edge comes in at about row 73.
TEST_F(Polygons, AnOutlineFarOffTheScreenFillsOnlyWhatItCovers) {
  makewindow(320, 200);
  mcga::fillrectnc(0, 0, 320, 200, 0);
  point far[] = {{-30000, -8000}, {-5, 25200}, {100, 100}};
  engine::polygon::solidpolygon(5, 3, far);
  image img = capture();
  for (int y = 0; y < 200; ++y) {
    int first = -1, last = -1;
    for (int x = 0; x < 320; ++x)
      if (img.at(x, y) == 5) {
        if (first < 0) first = x;
        last = x;
      }
    if (y < 73) {
      EXPECT_EQ(first, -1) << "row " << y;
      continue;
    }
    // Below that every row runs from the left edge to the upper or the right side.
    ASSERT_EQ(first, 0) << "row " << y;
    EXPECT_LE(last, 100) << "row " << y;
    if (y >= 100) {
      EXPECT_GE(last, 99) << "row " << y;
    }
  }
  expectguards();
}

// Whatever the outline, nothing is drawn outside the clip rectangle.
TEST_F(Polygons, OutlinesFarOffTheScreenNeverDrawOutsideTheClip) {
  uint32_t seed = 777;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  auto coordinate = [&] {
    switch (next() % 3) {
      case 0: return static_cast<int16_t>(next());                // anywhere
      case 1: return static_cast<int16_t>(next() % 4000 - 2000);  // off screen
      default: return static_cast<int16_t>(next() % 140 - 20);    // near the window
    }
  };
  point whole[] = {{0, 0}, {99, 0}, {99, 79}, {0, 79}};
  for (int k = 0; k < 3000; ++k) {
    int n = 3 + static_cast<int>(next() % 4);
    std::vector<point> p;
    for (int i = 0; i < n; ++i) p.push_back({coordinate(), coordinate()});
    // A fill over the whole window first, so that stale rows hold wide spans.
    driver::shared::setclip(0, 100, 0, 80);
    engine::polygon::solidpolygon(6, 4, whole);
    driver::shared::setclip(10, 90, 10, 70);
    clear();
    switch (k % 3) {
      case 0: engine::polygon::solidpolygon(6, static_cast<int16_t>(n), p.data()); break;
      case 1: engine::polygon::solidpolygonconvex(6, static_cast<int16_t>(n), p.data()); break;
      default: engine::polygon::drawline(p[0].x, p[0].y, p[1].x, p[1].y, 6); break;
    }
    image img = capture();
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 100; ++x)
        if (x < 10 || x >= 90 || y < 10 || y >= 70) {
          ASSERT_EQ(img.at(x, y), 0) << "outline " << k << " at " << x << "," << y;
        }
  }
  expectguards();
}

TEST_F(Polygons, AVeryLongEdgeIsShortenedAndClipped) {
  edgerecord e;
  EXPECT_EQ(engine::polygon::setupedge(-30000, 0, 30000, 100, &e), 0);
  EXPECT_GT(e.count, 0);
  EXPECT_GE(e.x >> 16, 0);
  EXPECT_LE(e.endx, 99);
  clear();
  engine::polygon::drawline(-30000, 0, 30000, 100, 7);
  EXPECT_GT(lit(capture(), 7), 0);
  expectguards();
}

// Edges across the whole 16-bit range whose shortening moves, rounded to
// quarters, would carry one end past the other: each keeps its ends in order
// unclipped, and clipped it is drawn where the line runs (the first crosses
// the screen at rows 49 to 72, the second at rows 48 to 199).
TEST_F(Polygons, LongEdgesKeepTheirCourseOnTheScreen) {
  struct edge {
    int16_t x1, y1, x2, y2;
  };
  const edge edges[] = {{32590, -31855, -32000, 32000}, {-32270, -31855, 32320, 32000}, {-32000, 32000, 32590, -31855}};
  farptr screen = mcga::windowdef(320, 200, 15);
  driver::shared::setwindow(screen);
  for (const edge& g : edges) {
    edgerecord e;
    engine::polygon::setupedgenoclip(g.x1, g.y1, g.x2, g.y2, &e);
    EXPECT_LE(e.y >> 16, e.endy) << g.x1 << "," << g.y1;
    EXPECT_GT(e.count, 0) << g.x1 << "," << g.y1;
    mcga::fillrect(0, 0, 320, 200, 0);
    engine::polygon::drawline(g.x1, g.y1, g.x2, g.y2, 7);
    const image img = capture();
    int drawn = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x)
        if (img.at(x, y) == 7) {
          ++drawn;
          const double exact = g.x1 + (y - g.y1) * double(g.x2 - g.x1) / (g.y2 - g.y1);
          EXPECT_NEAR(x, exact, 2) << g.x1 << "," << g.y1 << " row " << y;
        }
    EXPECT_GT(drawn, 20) << g.x1 << "," << g.y1;
  }
  engine::display::releasewindow(screen);
  expectguards();
}

TEST_F(Polygons, SmallAndDegeneratePolygons) {
  clear();
  point one[] = {{40, 30}};
  engine::polygon::solidpolygon(5, 1, one);
  EXPECT_EQ(lit(capture(), 5), 1);
  EXPECT_EQ(capture().at(40, 30), 5);
  clear();
  point flat[] = {{10, 20}, {30, 20}, {50, 20}};
  engine::polygon::solidpolygon(5, 3, flat);
  EXPECT_EQ(lit(capture(), 5), 41);
  // After clipping only one row is visible.
  clear();
  driver::shared::setclip(0, 100, 30, 31);
  point tri[] = {{10, 0}, {60, 50}, {5, 60}};
  engine::polygon::solidpolygon(5, 3, tri);
  image img = capture();
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 100; ++x)
      if (img.at(x, y) == 5) {
        EXPECT_EQ(y, 30);
      }
  EXPECT_GT(lit(img, 5), 0);
}

TEST_F(Polygons, RectanglesFillExactlyTheirArea) {
  struct rect {
    int16_t x1, y1, x2, y2;
  };
  driver::shared::setclip(10, 90, 10, 70);
  for (rect r : {rect{20, 20, 40, 30}, rect{0, 0, 99, 79}, rect{-50, 15, 12, 25}, rect{89, 60, 120, 100},
                 rect{89, 20, 95, 30}}) {
    for (bool convex : {false, true}) {
      clear();
      point p[] = {{r.x1, r.y1}, {r.x2, r.y1}, {r.x2, r.y2}, {r.x1, r.y2}};
      (convex ? engine::polygon::solidpolygonconvex : engine::polygon::solidpolygon)(6, 4, p);
      image img = capture();
      for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x) {
          bool inside = x >= std::max<int>(r.x1, 10) && x <= std::min<int>(r.x2, 89) && y >= std::max<int>(r.y1, 10) &&
                        y <= std::min<int>(r.y2, 69);
          ASSERT_EQ(img.at(x, y) == 6, inside) << r.x1 << "," << r.y1 << " at " << x << "," << y;
        }
    }
  }
  expectguards();
}

// Clipping to the pixel: a polygon drawn clipped equals the same polygon
// drawn whole, restricted to the clip rectangle.
TEST_F(Polygons, ClippedPolygonsAreTheVisiblePartOfTheWholePolygon) {
  const std::vector<std::vector<point>> outlines = {
      {{-20, -10}, {70, 5}, {40, 90}},
      {{50, -30}, {130, 40}, {50, 110}, {-30, 40}},
      {{5, 5}, {95, 10}, {90, 75}, {2, 70}},
      {{-200, 30}, {300, 35}, {40, 60}},
      {{30, 2}, {31, 78}, {29, 40}},
      {{-5, 20}, {20, 60}, {45, 20}, {70, 60}, {95, 20}, {95, 75}, {-5, 75}},  // concave
  };
  for (size_t k = 0; k < outlines.size(); ++k) {
    const auto& o = outlines[k];
    std::vector<point> shifted;
    for (point p : o) shifted.push_back({static_cast<int16_t>(p.x + 100), static_cast<int16_t>(p.y + 100)});
    farptr wide = mcga::windowdef(300, 218, 15);
    driver::shared::setwindow(wide);
    mcga::fillrect(0, 0, 300, 218, 0);
    engine::polygon::solidpolygon(3, static_cast<int16_t>(shifted.size()), shifted.data());
    image whole = capture();
    mcga::fillrect(0, 0, 300, 218, 0);
    driver::shared::setclip(110, 190, 110, 170);
    engine::polygon::solidpolygon(3, static_cast<int16_t>(shifted.size()), shifted.data());
    image clipped = capture();
    int differences = 0;
    for (int y = 0; y < 218; ++y)
      for (int x = 0; x < 300; ++x) {
        bool inside = x >= 110 && x < 190 && y >= 110 && y < 170;
        differences += clipped.at(x, y) != (inside ? whole.at(x, y) : 0);
      }
    EXPECT_EQ(differences, 0) << "outline " << k;
    engine::display::releasewindow(wide);
  }
}

// The same check over many pseudo-random triangles and quadrilaterals that
// cross the clip edges (convex mode on the triangles only). The clipped set-up
// rounds where an edge meets a clip edge: a flat edge cut at the top or bottom
// clip row is cut where it reaches the middle of that row, and an edge cut at
// the left or right clip column gives up the rows on which it only rounds onto
// that column. So on the boundary rows and columns of the clip rectangle the
// clipped polygon may lack pixels of the whole one (about half a row's run of
// a flat edge); it never has more, and everywhere else the two agree.
TEST_F(Polygons, RandomOutlinesClipToThePixel) {
  uint32_t seed = 12345;
  auto next = [&seed](int range) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<uint32_t>(range));
  };
  farptr wide = mcga::windowdef(300, 218, 15);
  for (int k = 0; k < 300; ++k) {
    int n = 3 + k % 2;
    std::vector<point> p;
    for (int i = 0; i < n; ++i)
      p.push_back({static_cast<int16_t>(40 + next(220)), static_cast<int16_t>(30 + next(158))});
    bool convex = n == 3 && k % 4 == 0;
    auto fill = convex ? engine::polygon::solidpolygonconvex : engine::polygon::solidpolygon;
    driver::shared::setwindow(wide);
    mcga::fillrect(0, 0, 300, 218, 0);
    fill(3, static_cast<int16_t>(n), p.data());
    image whole = capture();
    mcga::fillrect(0, 0, 300, 218, 0);
    int16_t l = static_cast<int16_t>(60 + next(60)), t = static_cast<int16_t>(50 + next(40));
    driver::shared::setclip(l, static_cast<int16_t>(l + 20 + next(120)), t, static_cast<int16_t>(t + 10 + next(80)));
    const driver::window c = driver::current->currentwindow();
    fill(3, static_cast<int16_t>(n), p.data());
    image clipped = capture();
    int differences = 0, boundary = 0;
    for (int y = 0; y < 218; ++y)
      for (int x = 0; x < 300; ++x) {
        bool inside = x >= c.clipleft && x < c.clipright && y >= c.cliptop && y < c.clipbottom;
        uint8_t want = inside ? whole.at(x, y) : 0;
        if (clipped.at(x, y) == want) continue;
        bool edge = y == c.cliptop || y == c.clipbottom - 1 || x == c.clipleft || x == c.clipright - 1;
        if (edge && clipped.at(x, y) == 0) ++boundary;
        else ++differences;
      }
    EXPECT_EQ(differences, 0) << "outline " << k << " (" << boundary << " boundary pixels given up)";
  }
}

// A flat edge's side of a fill ends on each row where the edge's own line
// ends on that row: the filler finds a row's end by a division, the line
// steps through the columns one by one. Every slope of the window, both ways.
TEST_F(Polygons, AFlatEdgeEndsEachRowWhereItsLineDoes) {
  auto sideof = [](const image& img, int y, bool right) {
    int end = -1;
    for (int x = 0; x < 100; ++x)
      if (img.at(x, y) != 0 && (end < 0 || right)) end = x;
    return end;
  };
  for (int dx = 2; dx < 90; ++dx)
    for (int dy = 1; dy < std::min(dx, 75); dy += 2)
      for (int way : {1, -1}) {
        const auto x1 = static_cast<int16_t>(way > 0 ? 5 : 94), y1 = int16_t{2};
        const auto x2 = static_cast<int16_t>(x1 + way * dx), y2 = static_cast<int16_t>(y1 + dy);
        clear();
        point t[] = {{x1, y1}, {x2, y2}, {x1, y2}};
        engine::polygon::solidpolygon(7, 3, t);
        const image fill = capture();
        clear();
        engine::polygon::drawline(x1, y1, x2, y2, 7);
        const image line = capture();
        for (int y = y1; y <= y2; ++y)
          ASSERT_EQ(sideof(fill, y, way > 0), sideof(line, y, way > 0)) << dx << " by " << dy << " way " << way << " row " << y;
      }
}

TEST_F(Polygons, MergeModeFillsConcaveRowsFromLeftmostToRightmost) {
  clear();
  point comb[] = {{10, 10}, {30, 40}, {50, 10}, {70, 40}, {90, 10}, {90, 60}, {10, 60}};
  engine::polygon::solidpolygon(4, 7, comb);
  image img = capture();
  for (int y = 12; y < 60; ++y) {
    int first = -1, last = -1;
    for (int x = 0; x < 100; ++x)
      if (img.at(x, y) == 4) {
        if (first < 0) first = x;
        last = x;
      }
    ASSERT_GE(first, 0) << y;
    for (int x = first; x <= last; ++x) EXPECT_EQ(img.at(x, y), 4) << x << "," << y;
  }
}

TEST_F(Polygons, PatternedFillersFollowThePattern) {
  clear();
  point sq[] = {{8, 8}, {23, 8}, {23, 11}, {8, 11}};
  engine::polygon::ditherpolygon(0xA50F, 1, 2, 4, sq);
  image img = capture();
  for (int y = 8; y <= 11; ++y)
    for (int x = 8; x <= 23; ++x) {
      uint8_t bits = y % 2 == 0 ? 0xA5 : 0x0F;
      EXPECT_EQ(img.at(x, y), (bits & (0x80 >> (x % 8))) ? 2 : 1) << x << "," << y;
    }
  clear();
  engine::polygon::stipplepolygon(0x0000, 9, 4, sq);
  EXPECT_EQ(lit(capture(), 9), 0);
  engine::polygon::stipplepolygon(0xFFFF, 9, 4, sq);
  EXPECT_EQ(lit(capture(), 9), 64);
}

TEST_F(Polygons, QuadrilateralWithItsLeftSideOutsideIsFilledFromClipLeft) {
  driver::shared::setclip(20, 100, 0, 80);
  clear();
  point q[] = {{0, 10}, {60, 10}, {60, 50}, {5, 50}};
  engine::polygon::solidpolygon(8, 4, q);
  image img = capture();
  for (int y = 10; y <= 50; ++y) {
    EXPECT_EQ(img.at(20, y), 8) << y;
    EXPECT_EQ(img.at(19, y), 0) << y;
    EXPECT_EQ(img.at(60, y), 8) << y;
  }
  // Touching only the last visible column.
  clear();
  point t[] = {{99, 5}, {140, 20}, {99, 30}};
  engine::polygon::solidpolygon(8, 3, t);
  img = capture();
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 99; ++x) EXPECT_NE(img.at(x, y), 8);
  EXPECT_EQ(img.at(99, 20), 8);
}

}  // namespace
}  // namespace mcgatest
