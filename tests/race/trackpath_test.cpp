#include "race/trackpath.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/race/trackfixture.h"

namespace {

using namespace race::trackpath;
using tracktest::TrackFixture;

struct placed {
  int column, row;
  uint8_t code;
};

class TrackPath : public TrackFixture {
 protected:
  void lay(const std::vector<placed>& pieces) {
    for (const placed& p : pieces) piece(p.column, p.row, p.code);
  }
  // Six cells, two columns wide: start at (c, q + 1) heading up, back down the
  // right column.
  void ring(int c, int q) {
    lay({{c, q, 6}, {c + 1, q, 7}, {c + 1, q + 1, 4}, {c + 1, q + 2, 9}, {c, q + 2, 8}, {c, q + 1, 1}});
  }
  // A ring of rows 1..8 in columns 1 and 2 whose left column climbs a ramp,
  // jumps one empty cell onto an elevated road and comes down again.
  void jumpcircuit() {
    lay({{1, 1, 6}, {2, 1, 7}, {2, 8, 9}, {1, 8, 8}, {1, 7, 1}, {1, 6, 4}, {1, 5, 38}, {1, 3, 34}, {1, 2, 39}});
    for (int q = 2; q <= 7; ++q) piece(2, q, 4);
  }
  void expectstop(uint16_t code, int column, int row) {
    EXPECT_EQ(buildtrackpath(), code);
    EXPECT_EQ(summary().cursorcolumn, column);
    EXPECT_EQ(summary().cursorrow, row);
  }
};

TEST_F(TrackPath, ARingClosesIntoTheStartAndGetsItsCheckpoints) {
  ring(1, 1);
  ASSERT_EQ(buildtrackpath(), drivable);
  const pathsummary& s = summary();
  EXPECT_EQ(s.length, 6);
  EXPECT_EQ(s.startcolumn, 1);
  EXPECT_EQ(s.startrow, 2);
  EXPECT_EQ(s.startangle, 0);
  EXPECT_EQ(s.cursorcolumn, 1);
  EXPECT_EQ(s.cursorrow, 2);
  EXPECT_EQ(next(5), 0);
  EXPECT_EQ(alternative(5), -1);
  for (int e = 0; e < 5; ++e) EXPECT_EQ(next(e), e + 1);
  EXPECT_EQ(entrycolumn(4), 2);
  EXPECT_EQ(entryrow(4), 3);
  // Two checkpoints, at entries 0 and 3.
  ASSERT_EQ(s.checkpointcount, 2);
  EXPECT_EQ(static_cast<int16_t>(pc::peek16(pathtables.checkpoints)), 1024 + 512 + 200);
  EXPECT_EQ(static_cast<int16_t>(pc::peek16(pathtables.checkpoints + 2)), 0);
  EXPECT_EQ(static_cast<int16_t>(pc::peek16(pathtables.checkpoints + 4)), 1024 * 27 + 512);
  // Entry 3 is the road at (2, 2).
  EXPECT_EQ(static_cast<int16_t>(pc::peek16(pathtables.checkpoints + 6)), 2048 + 512 + 200);
  EXPECT_EQ(static_cast<int16_t>(pc::peek16(pathtables.checkpoints + 10)), 1024 * 27 + 512);
}

TEST_F(TrackPath, AJumpOverOneEmptyCellIsLegalAndASignStandsBeforeTheCurve) {
  jumpcircuit();
  ASSERT_EQ(buildtrackpath(), drivable);
  const pathsummary& s = summary();
  EXPECT_EQ(s.length, 15);
  // Six plain lanes before each of the curves at (1, 1) and (2, 8), both
  // left turns driven B to A: right signs, facing back along the lane before.
  ASSERT_EQ(s.signcount, 2);
  // The ramp down at (1, 2), orientation 512, driven B to A.
  EXPECT_EQ(static_cast<int16_t>(pc::peek16(pathtables.signs)), 1024 + 512 + 140);
  EXPECT_EQ(static_cast<int16_t>(pc::peek16(pathtables.signs + 2)), 375);
  EXPECT_EQ(static_cast<int16_t>(pc::peek16(pathtables.signs + 4)), 1024 * 27 + 512 - 334);
  EXPECT_EQ(pc::peek16(pathtables.signyaw), 1024);
  // The road at (2, 7), orientation 0, driven B to A.
  EXPECT_EQ(static_cast<int16_t>(pc::peek16(pathtables.signs + 6)), 2048 + 512 - 200);
  EXPECT_EQ(static_cast<int16_t>(pc::peek16(pathtables.signs + 10)), 1024 * 22 + 512 + 334);
  EXPECT_EQ(pc::peek16(pathtables.signyaw + 2), 512);
  EXPECT_EQ(pc::peek8(pathtables.signkind), 1);
  EXPECT_EQ(pc::peek8(pathtables.signkind + 1), 1);
  EXPECT_EQ(pc::peek8(pathtables.signmap + frontend::gamesetup::tileindex(2, 1)), 0);
  EXPECT_EQ(pc::peek8(pathtables.signmap + frontend::gamesetup::tileindex(7, 2)), 1);
  EXPECT_EQ(pc::peek8(pathtables.signmap + frontend::gamesetup::tileindex(6, 2)), nosign);
}

TEST_F(TrackPath, AWaterRoadDrivenBToATakesItsOwnListForCheckpointAndSign) {
  // Down the right column: three roads, then down into the water at (2, 5),
  // the water road at (2, 6) and out again at (2, 7), all driven B to A.
  jumpcircuit();
  lay({{1, 5, 4}, {1, 4, 4}, {1, 3, 4}, {1, 2, 4}, {2, 5, 113}, {2, 6, 109}, {2, 7, 111}});
  ASSERT_EQ(buildtrackpath(), drivable);
  ASSERT_EQ(summary().length, 16);
  // Checkpoints at entries 0, 3, 6, 9, 12; entry 12 is the water road.
  ASSERT_EQ(summary().checkpointcount, 5);
  EXPECT_EQ(static_cast<int16_t>(pc::peek16(pathtables.checkpoints + 24)), 2048 + 512 - 400);
  EXPECT_EQ(static_cast<int16_t>(pc::peek16(pathtables.checkpoints + 28)), 1024 * 23 + 512);
  // The sign before the curve at (2, 8) stands by the ramp out of the water.
  ASSERT_EQ(summary().signcount, 2);
  EXPECT_EQ(static_cast<int16_t>(pc::peek16(pathtables.signs + 6)), 2048 + 512 + 360);
  EXPECT_EQ(static_cast<int16_t>(pc::peek16(pathtables.signs + 8)), -1);
  EXPECT_EQ(static_cast<int16_t>(pc::peek16(pathtables.signs + 10)), 1024 * 22 + 512 - 334);
  EXPECT_EQ(pc::peek16(pathtables.signyaw + 2), 512);
  EXPECT_EQ(pc::peek8(pathtables.signkind + 1), 1);
}

TEST_F(TrackPath, StoredRunTimeCodesBecomeRoads) {
  ring(1, 1);
  tile(2, 2, 186);
  tile(20, 20, 252);
  ASSERT_EQ(buildtrackpath(), drivable);
  EXPECT_EQ(tileof(2, 2), 4);
  EXPECT_EQ(tileof(20, 20), 4);
}

TEST_F(TrackPath, AStartOnASlopeIsFoundButTheWalkSeesItsSlopeForm) {
  // Plateau above, a band of slope below it: the start stands on the slope,
  // where no slope form of it exists.
  for (int c = 0; c < 30; ++c) {
    terrain(c, 0, 6);
    terrain(c, 1, 6);
    terrain(c, 2, 7);
  }
  ring(1, 1);
  expectstop(noreturn, 1, 2);
  EXPECT_EQ(summary().startcolumn, 1);
  EXPECT_EQ(summary().startrow, 2);
  EXPECT_EQ(summary().startonplateau, 0);
}

TEST_F(TrackPath, AForkWhoseBranchesMeetAgain) {
  // The fork at (1, 3) goes straight up and round, or right into the merging
  // fork at (2, 3); both leave it downwards.
  lay({{1, 4, 1}, {1, 3, 79}, {1, 2, 4}, {1, 1, 6}, {2, 1, 7}, {2, 2, 4}, {2, 3, 75}, {2, 4, 4}, {2, 5, 9}, {1, 5, 8}});
  ASSERT_EQ(buildtrackpath(), drivable);
  EXPECT_EQ(summary().length, 12);
  EXPECT_EQ(next(9), 0);          // the circuit closes into the start
  EXPECT_EQ(next(0), 1);          // the fork's straight lane
  EXPECT_EQ(alternative(0), 10);  // its curve, taken from the branch stack
  EXPECT_EQ(entrycolumn(10), 1);
  EXPECT_EQ(entryrow(10), 3);
  EXPECT_EQ(next(11), 7);         // the branch ends at the road after the merge
}

// A lane that runs into nothing ends there, without a next link; the walk
// goes on with the branches that wait.
TEST_F(TrackPath, AForkBranchThatEndsHasNoNextLink) {
  // As above, but the merging fork is a plain road: the branch runs into its side.
  lay({{1, 4, 1}, {1, 3, 79}, {1, 2, 4}, {1, 1, 6}, {2, 1, 7}, {2, 2, 4}, {2, 3, 4}, {2, 4, 4}, {2, 5, 9}, {1, 5, 8}});
  ASSERT_EQ(buildtrackpath(), drivable);
  EXPECT_EQ(summary().length, 11);
  EXPECT_EQ(next(9), 0);
  EXPECT_EQ(alternative(0), 10);  // the fork's curve
  EXPECT_EQ(next(10), -1);
}

TEST_F(TrackPath, AStraightOnThatEndsLeavesTheCircuitToTheFork) {
  // The fork at (1, 3) runs straight on into an empty cell; its curve goes
  // right and round into the start.
  lay({{1, 4, 1}, {1, 3, 79}, {1, 2, 4}, {2, 3, 7}, {2, 4, 4}, {2, 5, 9}, {1, 5, 8}});
  ASSERT_EQ(buildtrackpath(), drivable);
  EXPECT_EQ(summary().length, 8);
  EXPECT_EQ(next(2), -1);  // the road at (1, 2)
  EXPECT_EQ(alternative(0), 3);
  EXPECT_EQ(entrycolumn(3), 1);
  EXPECT_EQ(entryrow(3), 3);
  EXPECT_EQ(next(7), 0);
}

struct stopcase {
  const char* name;
  std::vector<placed> pieces;
  uint16_t code;
  int column, row;
};

class TrackPathStops : public TrackPath, public ::testing::WithParamInterface<stopcase> {};

TEST_P(TrackPathStops, StopsWithItsCodeAtItsCell) {
  const stopcase& c = GetParam();
  ring(1, 1);
  lay(c.pieces);
  expectstop(c.code, c.column, c.row);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, TrackPathStops,
    ::testing::Values(
        stopcase{"SecondStart", {{10, 12, 179}}, twostarts, 10, 12},
        stopcase{"GroundRoadMeetsElevatedRoad", {{2, 2, 34}}, wronglevel, 2, 2},
        stopcase{"RoadIntoNothing", {{2, 2, 0}}, noreturn, 2, 2},
        stopcase{"RoadOffTheGrid", {{1, 1, 4}, {1, 0, 4}}, noreturn, 1, 0},
        stopcase{"FillerInColumnZero", {{0, 5, 255}}, inneredge, 0, 5},
        stopcase{"FillerInRowZero", {{7, 0, 254}}, inneredge, 7, 0},
        stopcase{"FillerOfAOneCellPiece", {{8, 9, 4}, {8, 10, 254}}, inneredge, 8, 10},
        stopcase{"DiagonalFillerOfATwoRowPiece", {{8, 9, 64}, {9, 10, 253}}, inneredge, 9, 10},
        stopcase{"PlayersCarAsATile", {{15, 15, 2}}, inneredge, 15, 15},
        stopcase{"OpponentsCarAsATile", {{15, 16, 3}}, inneredge, 15, 16}),
    [](const auto& info) { return info.param.name; });

TEST_F(TrackPath, NoStartPiece) { expectstop(nostart, 0, 0); }

TEST_F(TrackPath, ALaneMetAgainInTheOppositeDirection) {
  // The fork's straight branch loops round into its own curve and so back
  // into the start from above.
  lay({{1, 3, 1}, {1, 2, 79}, {1, 1, 6}, {2, 1, 7}, {2, 2, 9}});
  expectstop(oppositedirection, 1, 3);
}

TEST_F(TrackPath, AJumpAfterACurveHasTooShortARunUp) {
  lay({{1, 5, 1}, {1, 4, 6}, {2, 4, 36}});
  expectstop(shortrunup, 3, 4);
}

TEST_F(TrackPath, AJumpOverTwoEmptyCells) {
  jumpcircuit();
  tile(1, 3, 0);
  tile(1, 2, 34);
  expectstop(longjump, 1, 2);
}

TEST_F(TrackPath, AJumpOverTwoCellsOntoALaneAlreadyOnThePath) {
  // The start's fork waits with its curve. Straight on, a ramp climbs onto an
  // elevated curve over two by two cells that comes out at (6, 9), drives down
  // again and round to the ramp at (6, 12), which jumps over the curve's two
  // right cells back onto (6, 9). The curve branch closes into the start.
  lay({{1, 13, 1}, {1, 12, 79}, {1, 11, 6}, {2, 11, 5}, {3, 11, 36}, {4, 11, 35}, {5, 10, 108}, {6, 9, 34},
       {6, 8, 39}, {6, 7, 6}, {7, 7, 7}, {7, 14, 9}, {6, 14, 8}, {6, 13, 4}, {6, 12, 38},
       {2, 12, 7}, {2, 13, 4}, {2, 14, 9}, {1, 14, 8}});
  for (int q = 8; q <= 13; ++q) piece(7, q, 4);
  expectstop(longjump, 6, 9);
}

TEST_F(TrackPath, ThreeEmptyCellsAfterARamp) {
  lay({{1, 8, 1}, {1, 7, 4}, {1, 6, 38}});
  expectstop(longjump, 1, 3);
}

TEST_F(TrackPath, MoreThan64PendingBranches) {
  // A ring round the grid's edge made of forks whose second lanes all wait.
  for (int q = 1; q <= 28; ++q) piece(0, q, 75);   // up, curves branch off to the left
  for (int c = 1; c <= 28; ++c) piece(c, 0, 78);   // right
  for (int q = 1; q <= 28; ++q) piece(29, q, 77);  // down
  for (int c = 1; c <= 28; ++c) piece(c, 29, 76);  // left
  lay({{0, 0, 6}, {29, 0, 7}, {29, 29, 9}, {0, 29, 8}, {0, 28, 1}});
  // Forks in walk order from the start at (0, 28): 27 up, 28 along the top,
  // then the tenth on the way down pushes the 65th branch.
  expectstop(toomanybranches, 29, 10);
}

TEST_F(TrackPath, A900EntryPathIsAccepted) {
  // Up column 0 from the start, then a serpentine through columns 1..29 from
  // row 0 down to row 29, and back left into column 0.
  piece(0, 0, 6);
  for (int c = 1; c <= 28; ++c) piece(c, 0, 5);
  piece(29, 0, 7);
  for (int q = 1; q < 30; ++q) {
    for (int c = 2; c <= 28; ++c) piece(c, q, 5);
    bool left = q % 2 == 1;
    piece(29, q, left ? 9 : 7);
    piece(1, q, left ? 6 : 8);
  }
  piece(1, 29, 5);
  piece(0, 29, 8);
  for (int q = 1; q <= 28; ++q) piece(0, q, 4);
  piece(0, 28, 1);
  ASSERT_EQ(buildtrackpath(), drivable);
  EXPECT_EQ(summary().length, 900);
  EXPECT_EQ(next(899), 0);
  EXPECT_EQ(summary().checkpointcount, 64);
}

TEST_F(TrackPath, TerrainChecks) {
  struct terraincase {
    int column, row;
    uint8_t code;
    int stopcolumn, stoprow;
  };
  const terraincase cases[] = {
      {5, 5, 6, 5, 5},    // a lone plateau: its left edge meets grass
      {0, 7, 6, 1, 7},    // the first column is only compared from its right neighbour
      {12, 3, 19, 12, 3}, // no terrain code above 18
      {12, 3, 255, 12, 3},
  };
  for (const terraincase& c : cases) {
    SCOPED_TRACE(c.code);
    pc::fill(track + 901, 0, 900);
    ring(1, 1);
    terrain(c.column, c.row, c.code);
    expectstop(terrainedges, c.stopcolumn, c.stoprow);
  }
}

TEST_F(TrackPath, MatchingTerrainEdgesPass) {
  ring(1, 1);
  for (int c = 0; c < 30; ++c) {
    for (int q = 0; q < 10; ++q) terrain(c, q, 6);
    terrain(c, 10, 7);
  }
  EXPECT_EQ(buildtrackpath(), drivable);
  EXPECT_EQ(summary().startonplateau, 1);
}

TEST_F(TrackPath, ABackgroundAbove4IsRefused) {
  ring(1, 1);
  pc::poke8(track + 900, 5);
  expectstop(terrainedges, 0, 0);
}

}  // namespace
