// The cells the race view draws: the lists for each eighth of the compass,
// the distance classes each detail level keeps, and gathering a track's
// cells into pieces (a big piece once, at its nearest cell; fillers, slopes
// and scenery objects).
#include "race/tilelist.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/memory.h"
#include "platform/machine.h"
#include "tests/support/tracklayout.h"

namespace {

namespace tl = race::tilelist;

class Tiles : public ::testing::Test {
 protected:
  Tiles() : machine(options()) {
    engine::memory::initmemory();
    track = testsupport::reservetrack();
  }
  static pc::machineoptions options() {
    pc::machineoptions o;
    o.mirrortext = false;
    return o;
  }
  std::vector<tl::cell> gather(int column, int row, int16_t heading, uint8_t detail, int pc = -1, int pr = -1) {
    std::vector<tl::cell> cells(tl::entries);
    tl::gather(column, row, heading, detail, pc, pr, cells.data());
    return cells;
  }
  pc::scopedmachine machine;
  pc::farptr track;
};

TEST_F(Tiles, FacingAheadTheCameraSeesFiveByFourCellsAndItsNeighbours) {
  std::set<std::pair<int, int>> cells;
  for (int i = 0; i < tl::entries; ++i) cells.insert({tl::entry(0, i).dx, tl::entry(0, i).drow});
  std::set<std::pair<int, int>> expected{{1, 0}, {-1, 0}, {0, 0}};
  for (int dx = -2; dx <= 2; ++dx)
    for (int drow = -4; drow <= -1; ++drow) expected.insert({dx, drow});
  EXPECT_EQ(cells, expected);
  // From far to near: the farthest row first, the camera's own cell last.
  EXPECT_EQ(tl::entry(0, 0).drow, -4);
  EXPECT_EQ(tl::entry(0, tl::entries - 1).dx, 0);
  EXPECT_EQ(tl::entry(0, tl::entries - 1).drow, 0);
  // Looking along +x (octant 2) the list turns with the camera.
  EXPECT_EQ(tl::entry(2, 0).dx, 4);
}

TEST_F(Tiles, EachDetailLevelKeepsItsDistanceClasses) {
  struct level {
    uint8_t detail;
    int entries;
  };
  for (level l : {level{0, 23}, level{1, 23}, level{2, 18}, level{3, 11}, level{4, 11}}) {
    int kept = 0;
    for (int i = 0; i < tl::entries; ++i) kept += tl::entry(0, i).distance <= tl::highestclass(l.detail);
    EXPECT_EQ(kept, l.entries) << "detail " << int{l.detail};
  }
  // One cell of the list looking along -z and +x keeps the near class.
  int near = 0;
  for (int i = 0; i < tl::entries; ++i) near += tl::entry(3, i).distance == 0;
  EXPECT_EQ(near, 12);
}

TEST_F(Tiles, ABigPieceIsDrawnOnceAtItsNearestCell) {
  testsupport::laypiece(track, 10, 10, 11);  // a curve of two by two cells
  const auto cells = gather(10, 12, 0, 0);   // looking along +z from two rows nearer
  int drawn = 0, covered = 0;
  for (const tl::cell& c : cells) {
    if (c.tile == 11) {
      ++drawn;
      EXPECT_EQ(c.column, 10);
      EXPECT_EQ(c.row, 10);
    }
    covered += c.mark == tl::covered;
  }
  EXPECT_EQ(drawn, 1);
  EXPECT_EQ(covered, 3);
}

TEST_F(Tiles, SlopesFillersAndSceneryObjects) {
  testsupport::laytile(track, 5, 5, 4);
  testsupport::layterrain(track, 5, 5, 7);  // a road on a slope
  testsupport::laytile(track, 6, 5, 153);   // a tree
  const auto find = [](const std::vector<tl::cell>& cells, int column, int row) {
    for (const tl::cell& c : cells)
      if (c.listcolumn == column && c.listrow == row) return c;
    return tl::cell{};
  };
  auto cells = gather(5, 7, 0, 0);
  EXPECT_EQ(find(cells, 5, 5).tile, race::piecetable::slopeelement(7, 4));
  EXPECT_EQ(find(cells, 5, 5).terrain, 0);
  EXPECT_EQ(find(cells, 6, 5).tile, 153);
  // Above detail 0 a scenery object stays only in the player's own cell.
  EXPECT_EQ(find(gather(5, 7, 0, 1), 6, 5).tile, 0);
  EXPECT_EQ(find(gather(5, 7, 0, 1, 6, 5), 6, 5).tile, 153);
  // Cells off the grid are skipped.
  cells = gather(0, 29, 512, 0);
  int skipped = 0;
  for (const tl::cell& c : cells) skipped += c.mark == tl::skipped;
  EXPECT_GT(skipped, 0);
}

}  // namespace
