// The terrain tools: raising and lowering grid corners with their cascades,
// and flooding and draining them.
#include <gtest/gtest.h>

#include "tests/editor/fixture.h"

namespace {

using namespace quarvel;
using editortest::EditorTest;

class Terrain : public EditorTest {
 protected:
  // The terrain of the 2 x 2 cells around vertex (vx, vy), in the order
  // upper-left, upper-right, lower-left, lower-right.
  std::vector<int> around(int vx, int vy) {
    return {terrain(vx, vy), terrain(vx + 1, vy), terrain(vx, vy + 1), terrain(vx + 1, vy + 1)};
  }
};

TEST_F(Terrain, RaisingAndLoweringOneVertex) {
  struct row {
    const char* what;
    uint8_t start;
    bool raise;
    std::vector<int> expected;
  } rows[] = {
      {"a hill on flat ground", 0, true, {13, 12, 14, 11}},
      {"water turns into hills", 1, true, {13, 12, 14, 11}},
      {"plateau lowered", 6, false, {15, 18, 16, 17}},
      {"flat ground cannot go lower", 0, false, {0, 0, 0, 0}},
      {"unknown codes stay", 40, true, {40, 40, 40, 40}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    trackmap::newmap();
    for (int c = 4; c <= 6; ++c)
      for (int w = 4; w <= 6; ++w) terrain(c, w) = r.start;
    r.raise ? trackmap::raiseterrain(5, 5) : trackmap::lowerterrain(5, 5);
    EXPECT_EQ(around(5, 5), r.expected);
  }
}

TEST_F(Terrain, TheMapCornerTouchesOneCell) {
  trackmap::raiseterrain(0, 0);
  EXPECT_EQ(terrain(1, 1), 11);
  trackmap::raiseterrain(30, 30);
  EXPECT_EQ(terrain(30, 30), 13);
  EXPECT_EQ(terrain(29, 30), 0);
}

TEST_F(Terrain, OppositeCornersMakeAPlateauAndRaiseTheNeighbours) {
  trackmap::raiseterrain(4, 4);  // cell (5, 5) gets its upper-left corner
  EXPECT_EQ(terrain(5, 5), 11);
  trackmap::raiseterrain(5, 5);  // and its lower-right: no code has both
  EXPECT_EQ(terrain(5, 5), 6);
  // Its other corners went up too, lifting the cells that share them.
  EXPECT_EQ(terrain(6, 4), 12);   // vertex (5, 4) is its lower-left corner
  EXPECT_EQ(terrain(4, 6), 14);   // vertex (4, 5) is its upper-right
  EXPECT_EQ(terrain(5, 4), 9);    // both lower corners up
  EXPECT_EQ(terrain(6, 5), 8);    // both left corners up
  // Lowering one corner of the plateau back leaves three raised.
  trackmap::lowerterrain(4, 4);
  EXPECT_EQ(terrain(5, 5), 17);
}

TEST_F(Terrain, LoweringToOppositeCornersFlattensAndCascades) {
  for (int c = 4; c <= 6; ++c)
    for (int r = 4; r <= 6; ++r) terrain(c, r) = 6;
  terrain(5, 5) = 17;  // UR, LL, LR raised
  trackmap::lowerterrain(5, 5);  // its LR goes: UR and LL are left, opposite
  EXPECT_EQ(terrain(5, 5), 0);
  EXPECT_NE(terrain(6, 6), 6);
}

TEST_F(Terrain, WaterFloodsAndDrains) {
  trackmap::addwater(5, 5);
  EXPECT_EQ(around(5, 5), (std::vector<int>{3, 2, 4, 5}));
  trackmap::addwater(6, 5);  // the shared cells are now water on two sides
  EXPECT_EQ(terrain(6, 5), 1);
  EXPECT_EQ(terrain(6, 6), 1);
  trackmap::removewater(6, 5);  // drained at its lower right, (6, 5) keeps water at its upper left
  EXPECT_EQ(terrain(6, 5), 5);
  terrain(8, 8) = 6;
  trackmap::addwater(7, 7);
  EXPECT_EQ(terrain(8, 8), 6);  // hills stay dry
  terrain(10, 10) = 3;  // water at its lower-right corner, which is vertex (10, 10)
  trackmap::removewater(10, 10);
  EXPECT_EQ(terrain(10, 10), 0);
}

}  // namespace
