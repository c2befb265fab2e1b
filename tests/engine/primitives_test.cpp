// Rectangle outlines, ellipse outlines and wheels.
#include "tests/support/mcgafixture.h"

#include <algorithm>
#include <cmath>

#include "engine/primitives.h"

namespace mcgatest {
namespace {

using engine::primitives::screenellipse;
using engine::primitives::screenwheel;

// Each test draws into a fresh 64 by 48 window, then counts or probes pixels in a capture of it.
class Primitives : public Mcga {
 protected:
  void SetUp() override { makewindow(64, 48); }
  int lit(uint8_t c) {
    image img = capture();
    return static_cast<int>(std::count(img.pixels.begin(), img.pixels.end(), c));
  }
};

TEST_F(Primitives, RectangleOutlines) {
  struct testcase {
    int16_t x1, y1, x2, y2;
    bool xorred;
    int lit;
  };
  // Both corners belong to the outline: 10,10 to 20,15 lights two rows of 11 and two side columns
  // of 4, which makes 30. A flat xorred rectangle draws its row twice and so cancels itself, hence
  // 0.
  for (testcase c : {testcase{10, 10, 20, 10, false, 11}, testcase{10, 10, 10, 20, false, 11},
                     testcase{10, 10, 20, 15, false, 30}, testcase{5, 5, 6, 6, true, 4},
                     testcase{5, 5, 9, 5, true, 0}, testcase{5, 5, 9, 8, true, 14}}) {
    // lit counts the whole window, so pixels left by the previous case would be counted too;
    // xorring 3 also needs a background of 0 to give 3.
    mcga::fillrect(0, 0, 64, 48, 0);
    (c.xorred ? engine::primitives::xorrectangle : engine::primitives::drawrectangle)(c.x1, c.y1, c.x2, c.y2, 3);
    EXPECT_EQ(lit(3), c.lit) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
  }
}

TEST_F(Primitives, EllipseOutlines) {
  screenellipse circle{0, 0, 100, 0, 0, 100};
  engine::polygon::point p16[16], p32[32];
  engine::primitives::ellipsepoints16(&circle, p16);
  // Sixteen points lie 22.5 degrees apart, so index 2 is at 45 degrees: 100 * 0.7071 rounds to 71.
  EXPECT_EQ(p16[2].x, 71);
  EXPECT_EQ(p16[2].y, 71);
  EXPECT_EQ(p16[0].x, 100);
  EXPECT_EQ(p16[8].x, -100);
  EXPECT_EQ(p16[12].y, -100);
  engine::primitives::ellipsepoints32(&circle, p32);
  EXPECT_EQ(p32[4].x, 71);
  EXPECT_EQ(p32[8].y, 100);
  EXPECT_EQ(p32[16].x, -100);
  for (const auto& p : p32) EXPECT_NEAR(std::hypot(p.x, p.y), 100, 4);
}

TEST_F(Primitives, FilledEllipseAndWheels) {
  mcga::fillrect(0, 0, 64, 48, 0);
  // Centre 32,24 with axis ends 20 to the right and 10 below: x 50 is inside, y 36 is outside.
  screenellipse e{32, 24, 52, 24, 32, 34};
  engine::primitives::fillellipse(&e, 5);
  EXPECT_EQ(capture().at(32, 24), 5);
  EXPECT_EQ(capture().at(50, 24), 5);
  EXPECT_EQ(capture().at(32, 36), 0);
  mcga::fillrect(0, 0, 64, 48, 0);
  screenwheel w{{30, 24, 30, 10, 40, 24}, 38, 24};
  engine::primitives::drawwheel(&w, 8192, 1, 2, 3);
  EXPECT_GT(lit(1), 0);
  EXPECT_GT(lit(2), 0);
  EXPECT_GT(lit(3), 0);
  EXPECT_EQ(capture().at(30, 24), 3);  // the hub at the centre
  // Seen edge-on: the faces are flat, the tread still shows.
  mcga::fillrect(0, 0, 64, 48, 0);
  screenwheel edge{{10, 24, 10, 14, 11, 24}, 50, 24};
  engine::primitives::drawwheel(&edge, 8192, 1, 2, 3);
  EXPECT_GT(lit(1), 0);
  expectguards();
}

}  // namespace
}  // namespace mcgatest
