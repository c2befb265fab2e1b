// The editor's placement rules: codes and fillers placed and put back, the
// consistency pass over larger pieces, and the terrain check's repairs and
// the fault it reports.
#include "frontend/placement.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

namespace pl = frontend::placement;
using frontend::gamesetup::tileindex;
using frontend::gamesetup::terrainindex;
using frontend::gamesetup::trackblock;

// Codes of the piece table used here.
constexpr uint8_t road = 4, roadeastwest = 5, elevated = 34, tworow = 64, twocolumn = 65, wide = 10,
                  highcorner = 105;
// Fillers stand in the further cells of a piece, named by where they lie from its owner: the next
// column, the next row, or both.
constexpr uint8_t right = 255, below = 254, diagonal = 253;
constexpr uint8_t water = 1, slope = 7, corner = 11, plateau = 6;

struct cell {
  int r, c;
  uint8_t code;
};

class Placement : public ::testing::Test {
 protected:
  // The placement code remembers the last cell placed on outside the track. Left over from an
  // earlier test, that memory would turn a first placement on the same cell into a swap.
  void SetUp() override { pl::forgetlastplaced(); }
  trackblock track{};

  // Writes codes straight into the layer, without placecode(): no fillers are added, no placement
  // is remembered, and broken pieces can be built. Cells not listed keep what they hold.
  void tiles(std::initializer_list<cell> cells) {
    for (const cell& x : cells) track.tiles[tileindex(x.r, x.c)] = x.code;
  }
  void ground(std::initializer_list<cell> cells) {
    for (const cell& x : cells) track.terrain[terrainindex(x.r, x.c)] = x.code;
  }
  uint8_t at(int r, int c) const { return track.tiles[tileindex(r, c)]; }
  // Every non-empty tile, in scan order.
  std::vector<cell> standing() const {
    // Cells come out row by row, then by column, so the expected lists must be in that order to
    // compare equal.
    std::vector<cell> out;
    for (int r = 0; r < 30; ++r)
      for (int c = 0; c < 30; ++c)
        if (at(r, c) != 0) out.push_back({r, c, at(r, c)});
    return out;
  }
};

// Needed for comparing vectors of cells in EXPECT_EQ.
bool operator==(const cell& a, const cell& b) { return a.r == b.r && a.c == b.c && a.code == b.code; }
// GoogleTest finds this by argument type and uses it in failure messages. The cast makes the code
// print as a number, since a uint8_t would print as a character.
void PrintTo(const cell& x, std::ostream* os) { *os << "(" << x.r << "," << x.c << ")=" << int(x.code); }

// A piece that would leave the grid is refused whole, with no cell written. The wide piece at
// 28,28 just fits, as its diagonal is at 29,29; a two-row piece in row 29 would need row 30. A
// two-column piece in row 29 is fine, since it grows sideways only.
TEST_F(Placement, PiecesGetTheirFillersAndStayInsideTheGrid) {
  const struct {
    uint8_t code;
    int r, c;
    bool placed;
    std::vector<cell> after;
  } cases[] = {
      {road, 3, 3, true, {{3, 3, road}}},
      {tworow, 3, 3, true, {{3, 3, tworow}, {4, 3, below}}},
      {twocolumn, 3, 3, true, {{3, 3, twocolumn}, {3, 4, right}}},
      {wide, 3, 3, true, {{3, 3, wide}, {3, 4, right}, {4, 3, below}, {4, 4, diagonal}}},
      {wide, 28, 28, true, {{28, 28, wide}, {28, 29, right}, {29, 28, below}, {29, 29, diagonal}}},
      {tworow, 29, 5, false, {}},
      {twocolumn, 5, 29, false, {}},
      {wide, 29, 0, false, {}},
      {twocolumn, 29, 5, true, {{29, 5, twocolumn}, {29, 6, right}}},
  };
  for (const auto& k : cases) {
    track = {};
    // Several cases in a row use cell 3,3. Clearing the track is not enough: without this the
    // second of them would count as a repeated placement and put the previous code back.
    pl::forgetlastplaced();
    // placecode() takes the selection by reference and may change it, so it gets a copy and the
    // case stays as written.
    uint8_t selected = k.code;
    EXPECT_EQ(pl::placecode(track, k.r, k.c, selected, false), k.placed) << int(k.code) << " at " << k.r << "," << k.c;
    EXPECT_EQ(standing(), k.after) << int(k.code) << " at " << k.r << "," << k.c;
  }
}

TEST_F(Placement, ASecondPlacementOnTheSameCellPutsThePreviousCodeBack) {
  tiles({{5, 5, elevated}});
  uint8_t selected = road;
  // The first placement stores elevated (34) as the previous code. Each repeat then exchanges cell
  // and selection, so the selection must be checked along with the tile.
  ASSERT_TRUE(pl::placecode(track, 5, 5, selected, false));
  EXPECT_EQ(at(5, 5), road);
  ASSERT_TRUE(pl::placecode(track, 5, 5, selected, false));
  EXPECT_EQ(at(5, 5), elevated);
  EXPECT_EQ(selected, elevated);
  ASSERT_TRUE(pl::placecode(track, 5, 5, selected, false));  // and back again
  EXPECT_EQ(at(5, 5), road);
  EXPECT_EQ(selected, road);

  // A filler that stood there is remembered as an empty cell.
  tiles({{7, 7, twocolumn}, {7, 8, right}});
  // The cell holds the filler 255 at this point. The second placement brings back 0 and not 255,
  // so a filler code does not become the selection.
  selected = road;
  ASSERT_TRUE(pl::placecode(track, 7, 8, selected, false));
  ASSERT_TRUE(pl::placecode(track, 7, 8, selected, false));
  EXPECT_EQ(at(7, 8), 0);
  EXPECT_EQ(selected, 0);
}

TEST_F(Placement, TerrainGoesIntoTheTerrainLayerAndIsPutBackAlike) {
  ground({{2, 9, slope}});
  uint8_t selected = water;
  ASSERT_TRUE(pl::placecode(track, 2, 9, selected, true));
  EXPECT_EQ(track.terrain[terrainindex(2, 9)], water);
  // The terrain flag sends the code to the other layer alone; the tiles stay empty.
  EXPECT_TRUE(standing().empty());
  ASSERT_TRUE(pl::placecode(track, 2, 9, selected, true));
  EXPECT_EQ(track.terrain[terrainindex(2, 9)], slope);
  EXPECT_EQ(selected, slope);
  // Another cell in between: the first is placed on afresh.
  selected = plateau;
  // One placement is remembered at a time, so this one displaces the memory of 2,9.
  ASSERT_TRUE(pl::placecode(track, 2, 10, selected, true));
  ASSERT_TRUE(pl::placecode(track, 2, 9, selected, true));
  EXPECT_EQ(track.terrain[terrainindex(2, 9)], plateau);
  EXPECT_EQ(selected, plateau);

  // A piece on the same cell next is placed, not swapped for the terrain code.
  selected = road;
  ASSERT_TRUE(pl::placecode(track, 2, 9, selected, false));
  EXPECT_EQ(track.tiles[tileindex(2, 9)], road);
  EXPECT_EQ(selected, road);
  EXPECT_EQ(track.terrain[terrainindex(2, 9)], plateau);
}

// Owner and fillers stand or fall together. With a below filler where the two-column piece at 6,6
// needs right, the owner goes, and the filler at 6,7 goes too, having no owner above it. A
// one-cell road owns no filler, so the stray one beside it is cleared and the road stays.
TEST_F(Placement, TheConsistencyPassClearsBrokenPiecesAndLoneFillers) {
  const struct {
    const char* what;
    std::vector<cell> before, after;
  } cases[] = {
      {"whole pieces stay",
       {{3, 3, wide}, {3, 4, right}, {4, 3, below}, {4, 4, diagonal}, {8, 1, tworow}, {9, 1, below}},
       {{3, 3, wide}, {3, 4, right}, {4, 3, below}, {4, 4, diagonal}, {8, 1, tworow}, {9, 1, below}}},
      {"a filler with no owner above it", {{6, 6, below}}, {}},
      {"a filler of the wrong kind", {{6, 6, twocolumn}, {6, 7, below}}, {}},
      {"a lost diagonal clears the whole piece", {{3, 3, wide}, {3, 4, right}, {4, 3, below}}, {}},
      {"a two-row piece in the last row", {{29, 4, tworow}}, {}},
      {"a two-column piece in the last column", {{4, 29, twocolumn}}, {}},
      {"a filler next to an owner of one cell", {{2, 2, road}, {2, 3, right}}, {{2, 2, road}}},
  };
  for (const auto& k : cases) {
    track = {};
    for (const cell& x : k.before) track.tiles[tileindex(x.r, x.c)] = x.code;
    pl::checkmulticell(track);
    EXPECT_EQ(standing(), k.after) << k.what;
  }
}

// Every cell of a piece is held against the ground under it: water under the right half at 6,7
// also removes the owner at 6,6. The scan runs on after a fault, clearing each bad piece and
// overwriting the fault code. With faults in rows 2 and 5 both pieces go and row 5's fault is
// returned.
TEST_F(Placement, TheTerrainCheckClearsWhatCannotStandAndReportsTheLastFault) {
  const struct {
    const char* what;
    std::vector<cell> pieces, terrain;
    uint16_t fault;
    std::vector<cell> after;
  } cases[] = {
      {"flat ground and plateau take anything",
       {{1, 1, road}, {2, 2, wide}, {2, 3, right}, {3, 2, below}, {3, 3, diagonal}},
       {{2, 2, plateau}, {3, 3, plateau}},
       pl::nofault,
       {{1, 1, road}, {2, 2, wide}, {2, 3, right}, {3, 2, below}, {3, 3, diagonal}}},
      {"a bridge on water stays", {{4, 4, elevated}}, {{4, 4, water}}, pl::nofault, {{4, 4, elevated}}},
      {"a large bridge corner on water stays",
       {{4, 4, highcorner}, {4, 5, right}, {5, 4, below}, {5, 5, diagonal}},
       {{5, 5, 3}},
       pl::nofault,
       {{4, 4, highcorner}, {4, 5, right}, {5, 4, below}, {5, 5, diagonal}}},
      {"a road on water", {{4, 4, road}}, {{4, 4, water}}, pl::notonwater, {}},
      {"half a piece on water takes the rest with it",
       {{6, 6, twocolumn}, {6, 7, right}},
       {{6, 7, water}},
       pl::notonwater,
       {}},
      {"a road with a slope form", {{8, 8, road}}, {{8, 8, slope}}, pl::nofault, {{8, 8, road}}},
      {"a road without one", {{8, 8, roadeastwest}}, {{8, 8, slope}}, pl::noslopeform, {}},
      {"anything on a corner slope", {{8, 8, elevated}}, {{8, 8, corner}}, pl::notoncorner, {}},
      {"terrain codes the game does not know", {{8, 8, road}}, {{8, 8, 200}}, pl::notoncorner, {}},
      {"of two faults the later row counts",
       {{2, 2, roadeastwest}, {5, 5, road}},
       {{2, 2, slope}, {5, 5, water}},
       pl::notonwater,
       {}},
      {"and in one row the later column",
       {{5, 2, road}, {5, 5, roadeastwest}},
       {{5, 2, water}, {5, 5, slope}},
       pl::noslopeform,
       {}},
  };
  for (const auto& k : cases) {
    track = {};
    // Fillers are listed in the cases by hand, because nothing here adds them.
    for (const cell& x : k.pieces) track.tiles[tileindex(x.r, x.c)] = x.code;
    for (const cell& x : k.terrain) track.terrain[terrainindex(x.r, x.c)] = x.code;
    // The call both repairs the track and returns the fault, so the tiles are compared only after
    // it.
    EXPECT_EQ(pl::checkplacement(track), k.fault) << k.what;
    EXPECT_EQ(standing(), k.after) << k.what;
  }
}

}  // namespace
