// Placing, erasing and picking pieces with their filler cells, and the
// follow-up tile after a placement.
#include <gtest/gtest.h>

#include "tests/editor/fixture.h"

namespace {

using namespace quarvel;
using editortest::EditorTest;
using trackmap::fillerbelow;
using trackmap::fillerdiagonal;
using trackmap::fillerright;

constexpr uint8_t road = 4, corner = 6, bigcorner = 10, tall = 64, wide = 65, tree = 153;

class Model : public EditorTest {
 protected:
  // The tile codes of a block of cells, row by row.
  std::vector<int> block(int column, int row, int w, int h) {
    std::vector<int> codes;
    for (int y = row; y < row + h; ++y)
      for (int x = column; x < column + w; ++x) codes.push_back(tile(x, y));
    return codes;
  }
};

TEST_F(Model, PlacingLaysFillersAndRefusesWhatDoesNotFit) {
  struct row {
    const char* what;
    bool superposition;
    int column, row;
    uint8_t code;
    std::vector<int> expected;  // the 2 x 2 block from column, row (clipped codes read 0)
  } rows[] = {
      {"one cell", false, 5, 5, road, {road, 0, 0, 0}},
      {"two by two", false, 5, 5, bigcorner, {bigcorner, fillerright, fillerbelow, fillerdiagonal}},
      {"two rows", false, 5, 5, tall, {tall, 0, fillerbelow, 0}},
      {"two columns", false, 5, 5, wide, {wide, fillerright, 0, 0}},
      {"wide at the right edge", false, 30, 5, bigcorner, {0, 0, 0, 0}},
      {"high at the bottom edge", false, 5, 30, tall, {0, 0, 0, 0}},
      {"wide at the edge, manual", true, 30, 5, bigcorner, {bigcorner, 0, fillerbelow, 0}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    trackmap::newmap();
    editor().superposition = r.superposition;
    tile(r.column, r.row) = tree;  // what stood there goes
    trackmap::placetile(r.column, r.row, r.code);
    std::vector<int> got;
    for (int y = r.row; y < r.row + 2; ++y)
      for (int x = r.column; x < r.column + 2; ++x) got.push_back(x <= 30 && y <= 30 ? tile(x, y) : 0);
    EXPECT_EQ(got, r.expected);
  }
}

TEST_F(Model, PlacingOnAFillerRemovesThatWholePiece) {
  trackmap::placetile(5, 5, bigcorner);
  trackmap::placetile(6, 3, bigcorner);  // its lower cells cover (6, 4) and (7, 4), not the first piece
  trackmap::placetile(6, 5, bigcorner);  // on the first piece's right filler
  EXPECT_EQ(block(5, 5, 1, 2), (std::vector<int>{0, 0}));
  EXPECT_EQ(block(6, 5, 2, 2), (std::vector<int>{bigcorner, fillerright, fillerbelow, fillerdiagonal}));
  EXPECT_EQ(block(6, 3, 2, 2), (std::vector<int>{bigcorner, fillerright, fillerbelow, fillerdiagonal}));
}

TEST_F(Model, SuperpositionOverlapsWithoutClearing) {
  editor().superposition = true;
  trackmap::placetile(5, 5, bigcorner);
  trackmap::placetile(6, 5, road);
  EXPECT_EQ(block(5, 5, 2, 2), (std::vector<int>{bigcorner, road, fillerbelow, fillerdiagonal}));
  // The road shows the overlap frame, as another piece's filler belongs there.
  EXPECT_EQ(gfx::pixel(160 + 16 * 5, 16 * 4), 0xFFF0D000u);
}

TEST_F(Model, ErasingFindsTheOwner) {
  struct row {
    const char* what;
    int column, row;  // the cell erased
    std::vector<int> left;  // the 2 x 2 block at 5, 5 afterwards
  } rows[] = {
      {"owner", 5, 5, {0, 0, 0, 0}},
      {"right filler", 6, 5, {0, 0, 0, 0}},
      {"lower filler", 5, 6, {0, 0, 0, 0}},
      {"diagonal filler", 6, 6, {0, 0, 0, 0}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    trackmap::newmap();
    trackmap::placetile(5, 5, bigcorner);
    trackmap::erasetile(r.column, r.row);
    EXPECT_EQ(block(5, 5, 2, 2), r.left);
  }
  // A filler at the map's edge is its own owner; one with a piece of the
  // wrong size above clears that piece and itself, nothing more.
  trackmap::newmap();
  tile(1, 1) = fillerdiagonal;
  trackmap::erasetile(1, 1);
  EXPECT_EQ(tile(1, 1), 0);
  tile(1, 4) = road, tile(2, 4) = road, tile(1, 5) = fillerdiagonal;
  trackmap::erasetile(1, 5);
  EXPECT_EQ(block(1, 4, 2, 2), (std::vector<int>{0, road, 0, 0}));
}

TEST_F(Model, PickingSelectsTheOwnersCode) {
  trackmap::placetile(5, 5, bigcorner);
  for (auto [column, row, expected] : {std::tuple{6, 5, bigcorner}, {6, 6, bigcorner}, {9, 9, uint8_t{0}}}) {
    trackmap::picktile(column, row);
    EXPECT_EQ(editor().selectedtile, expected) << column << ", " << row;
  }
}

TEST_F(Model, AutoSelectChoosesTheWayOn) {
  struct row {
    uint8_t placed;
    int column, row;
    std::vector<std::pair<int, int>> occupied;
    uint8_t expected;
  } rows[] = {
      {1, 5, 5, {}, road},  {61, 5, 5, {}, 5},           {135, 5, 5, {}, 14},   {150, 5, 5, {}, 25},
      {corner, 5, 5, {}, 5}, {corner, 5, 5, {{6, 5}}, road}, {corner, 30, 5, {}, road},
      {corner, 5, 5, {{6, 5}, {5, 6}}, tree}, {7, 5, 5, {}, road}, {7, 5, 30, {}, 5},
      {8, 5, 1, {}, 5},      {9, 1, 5, {}, road},           {9, 1, 1, {}, tree},   {tree, 5, 5, {}, tree},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << int(r.placed) << " at " << r.column << ", " << r.row);
    trackmap::newmap();
    for (auto [x, y] : r.occupied) tile(x, y) = road;
    editor().selectedtile = tree;
    editor().lastcode = r.placed;
    editor().lastcolumn = static_cast<uint8_t>(r.column), editor().lastrow = static_cast<uint8_t>(r.row);
    editor().autoselectdone = false;
    trackmap::autoselect();
    EXPECT_EQ(editor().selectedtile, r.expected);
    EXPECT_TRUE(editor().autoselectdone);
  }
}

}  // namespace
