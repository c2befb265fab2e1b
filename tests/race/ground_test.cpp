/*
 * Checks what a ground query reports for a point: surface, plane index, base height and wall, each
 * on a track of one or a few pieces. The at() helper turns an offset from a piece's reference
 * point into world coordinates. A query takes that point together with the previous one, because
 * many walls show only when the move between the two crosses them. The wall and height tests first
 * install synthetic records through setsurfaces, so their expected numbers can be worked out by
 * hand. The last tests cover obstacle points and filler tiles that lead to no owner.
 */
#include "race/ground.h"

#include <gtest/gtest.h>

#include <vector>

#include "race/simulation.h"
#include "tests/race/trackfixture.h"

namespace {

using race::ground::groundquery;
using race::ground::groundresult;
using tracktest::TrackFixture;
using vec = engine::fixmath::vector3;

// Rows count against z, so row 10 is z cell 29 - 10 = 19. The cell's centre is x 10 * 1024 + 512 =
// 10752 and z 19 * 1024 + 512 = 19968.
constexpr int column = 10, row = 10;

// Offsets from the reference point of the piece owning (10, 10): the cell
// centre, or the shared edge of a piece over two rows or two columns.
struct groundcase {
  const char* name;
  uint8_t code;
  uint8_t terrain;
  // Table rows give dx, dz, y, but at() takes dx, y, dz: the height is last in a row and in the
  // middle of a call.
  int16_t dx, dz, y;     // the point
  int16_t pdx, pdz, py;  // the previous point
  // In the cases below 1 is paved road, 2 dirt, 3 ice, 4 grass and 5 water.
  uint8_t surface;
  // 0 stands for level ground, measured from the base height alone; other values select a plane
  // record.
  int16_t planeindex;
  // -1 when no wall is reported.
  int16_t wall;
};

class Ground : public TrackFixture {
 protected:
  // A piece over two columns is measured from x 1024 * 11 and one over two rows from z 1024 * 19,
  // the edge its two cells share. Offsets in the tables are therefore symmetric about the whole
  // piece, not about the cell at (10, 10).
  static vec at(uint8_t code, int16_t dx, int16_t y, int16_t dz) {
    // Codes from piececount upwards have no piece record to look up, so they are measured from the
    // centre of a single cell.
    uint8_t cells = code < race::piecetable::piececount ? race::piecetable::piece(code).cells : 0;
    int16_t x = static_cast<int16_t>(cells & race::piecetable::twocolumns ? 1024 * (column + 1) : 1024 * column + 512);
    int16_t z = static_cast<int16_t>(cells & race::piecetable::tworows ? 1024 * (29 - row) : 1024 * (29 - row) + 512);
    return {static_cast<int16_t>(x + dx), y, static_cast<int16_t>(z + dz)};
  }
};

// The parameter interface sits in a subclass so that Ground itself stays usable by the plain
// TEST_F tests.
class GroundCases : public Ground, public ::testing::WithParamInterface<groundcase> {};

TEST_P(GroundCases, SurfacePlaneAndWall) {
  const groundcase& c = GetParam();
  // The start line's planes 524 and 528 appear only while the clock is 0, so the StartWaiting rows
  // depend on this.
  race::simulation::state().clock = 0;
  // With code 0 no piece is placed and the row tests the terrain alone.
  if (c.code != 0) piece(column, row, c.code);
  terrain(column, row, c.terrain);
  const groundresult& g = groundquery(at(c.code, c.dx, c.y, c.dz), at(c.code, c.pdx, c.py, c.pdz));
  EXPECT_EQ(g.surface, c.surface);
  EXPECT_EQ(g.planeindex, c.planeindex);
  EXPECT_EQ(g.wall, c.wall);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Terrain, GroundCases, ::testing::Values(
    groundcase{"Grass", 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, -1},
    groundcase{"Water", 0, 1, 0, 0, 0, 0, 0, 0, 5, 0, -1},
    groundcase{"ShoreWaterSide", 0, 2, -100, 0, 0, 0, 0, 0, 5, 0, -1},
    groundcase{"ShoreLandSide", 0, 2, 100, 0, 0, 0, 0, 0, 4, 0, -1},
    groundcase{"ShoreFacingAway", 0, 4, 100, 0, 0, 0, 0, 0, 5, 0, -1},
    groundcase{"Slope", 0, 7, 0, 0, 0, 0, 0, 0, 4, 12, -1},
    groundcase{"SlopeTurned", 0, 8, 0, 0, 0, 0, 0, 0, 4, 13, -1},
    groundcase{"OuterCornerInside", 0, 11, -100, 0, 0, 0, 0, 0, 4, 16, -1},
    groundcase{"OuterCornerOutside", 0, 11, 100, 0, 0, 0, 0, 0, 4, 0, -1},
    groundcase{"InnerCornerSlope", 0, 15, 100, 0, 0, 0, 0, 0, 4, 20, -1},
    groundcase{"InnerCornerTop", 0, 15, -100, 0, 0, 0, 0, 0, 4, 0, -1}),
    [](const auto& info) { return info.param.name; });

// The edge rows come in pairs one unit apart. A straight road reaches 119 from its middle, and 120
// is already grass. The curve of code 7 is a ring around the corner (-512, -512): dx -119 is 393
// from it and dx 119 is 631, both road, while 392 and 632 are not. The big fork's straight is
// centred on 512 and includes both 392 and 632, so its edge lies at 120. Code 5 becomes a sloped
// road on terrain 8, but on terrain 7 the road vanishes and only the slope's grass is left.
INSTANTIATE_TEST_SUITE_P(Roads, GroundCases, ::testing::Values(
    groundcase{"RoadEdgeIn", 4, 0, 119, 0, 0, 0, 0, 0, 1, 0, -1},
    groundcase{"RoadEdgeOut", 4, 0, 120, 0, 0, 0, 0, 0, 4, 0, -1},
    groundcase{"RoadTurnedEdgeIn", 5, 0, 0, 119, 0, 0, 0, 0, 1, 0, -1},
    groundcase{"RoadTurnedEdgeOut", 5, 0, 0, -120, 0, 0, 0, 0, 4, 0, -1},
    groundcase{"DirtRoad", 14, 0, 0, 0, 0, 0, 0, 0, 2, 0, -1},
    groundcase{"IcyRoad", 24, 0, 0, 0, 0, 0, 0, 0, 3, 0, -1},
    groundcase{"RoadOverWater", 4, 1, 0, 0, 0, 0, 0, 0, 1, 0, -1},
    groundcase{"BesideRoadOverWater", 4, 1, 300, 0, 0, 0, 0, 0, 5, 0, -1},
    groundcase{"StartWaitingFarLine", 1, 0, 10, -400, 0, 10, -400, 0, 1, 524, -1},
    groundcase{"StartWaitingNearLine", 1, 0, 10, -300, 0, 10, -300, 0, 1, 0, -1},
    groundcase{"StartWaitingLine", 1, 0, 10, -301, 0, 10, -301, 0, 1, 528, -1},
    groundcase{"StartLeftHalf", 1, 0, -10, -400, 0, -10, -400, 0, 1, 0, -1},
    groundcase{"CurveInnerEdge", 7, 0, -119, -512, 0, 0, 0, 0, 1, 0, -1},
    groundcase{"CurveInsideInner", 7, 0, -120, -512, 0, 0, 0, 0, 4, 0, -1},
    groundcase{"CurveOuterEdge", 7, 0, 119, -512, 0, 0, 0, 0, 1, 0, -1},
    groundcase{"CurveOutsideOuter", 7, 0, 120, -512, 0, 0, 0, 0, 4, 0, -1},
    groundcase{"BigCurveInnerEdge", 11, 0, 393, -1024, 0, 0, 0, 0, 1, 0, -1},
    groundcase{"BigCurveInsideInner", 11, 0, 392, -1024, 0, 0, 0, 0, 4, 0, -1},
    groundcase{"BigCurveOnItsDiagonalFiller", 11, 0, 500, -1000, 0, 0, 0, 0, 1, 0, -1},
    groundcase{"ChicaneEverywhere", 61, 0, -900, 900, 0, 0, 0, 0, 1, 0, -1},
    groundcase{"ForkStraight", 75, 0, 100, 0, 0, 0, 0, 0, 1, 0, -1},
    groundcase{"ForkCurve", 75, 0, -512 + 450, -512 + 200, 0, 0, 0, 0, 1, 0, -1},
    groundcase{"ForkNeither", 75, 0, 300, 300, 0, 0, 0, 0, 4, 0, -1},
    groundcase{"BigForkStraightLow", 87, 0, 392, 0, 0, 0, 0, 0, 1, 0, -1},
    groundcase{"BigForkStraightHigh", 87, 0, 632, 0, 0, 0, 0, 0, 1, 0, -1},
    groundcase{"BigForkBeside", 87, 0, 391, 0, 0, 0, 0, 0, 4, 0, -1},
    groundcase{"CrossingArm", 74, 0, 300, 100, 0, 0, 0, 0, 1, 0, -1},
    groundcase{"CrossingCorner", 74, 0, 300, 300, 0, 0, 0, 0, 4, 0, -1},
    groundcase{"SlopeRoadIsItsSlopeForm", 5, 8, 300, 0, 0, 0, 0, 0, 1, 13, -1},
    groundcase{"SlopeRoadBeside", 5, 8, 0, 300, 0, 0, 0, 0, 4, 13, -1},
    groundcase{"RoadOnTheWrongSlope", 5, 7, 0, 0, 0, 0, 0, 0, 4, 12, -1}),
    [](const auto& info) { return info.param.name; });

// Where the two points differ, the wall answer depends on the move: RampEdge goes from dx 0 to 130
// and reports wall 101 while still on plane 12, whereas BarnFromInside moves without crossing
// anything and gets -1. CorkscrewOutsideThePlanes shows that a wall can also be reported for a
// point that has not moved. Height picks the level: under the elevated road 300 gives the grass
// below, 400 already gives deck plane 8.
INSTANTIATE_TEST_SUITE_P(Raised, GroundCases, ::testing::Values(
    groundcase{"WaterRoadDeck", 109, 1, 0, 0, 0, -200, 0, 0, 5, 4, 188},
    groundcase{"WaterRoadLane", 109, 1, 200, 0, 0, 200, 0, 0, 1, 0, -1},
    groundcase{"WaterRoadOff", 109, 1, 361, 0, 0, 361, 0, 0, 5, 0, -1},
    groundcase{"RampOnIt", 38, 0, 0, -100, 0, 0, -100, 0, 1, 12, -1},
    groundcase{"RampFront", 38, 0, 0, -10, 0, 0, 10, 0, 1, 12, 102},
    groundcase{"RampEdge", 38, 0, 130, 10, 0, 0, 10, 0, 1, 12, 101},
    groundcase{"ElevatedBelow", 34, 0, 0, 0, 300, 0, 0, 300, 4, 0, -1},
    groundcase{"ElevatedDeck", 34, 0, 0, 0, 400, 0, 0, 400, 1, 8, -1},
    groundcase{"ElevatedRail", 34, 0, 130, 0, 400, 0, 0, 400, 1, 8, 101},
    groundcase{"BankStraight", 49, 0, 0, 0, 0, 0, 0, 0, 1, 24, -1},
    groundcase{"BankStraightOuterWall", 49, 0, 100, 0, 0, 130, 0, 0, 1, 24, 101},
    groundcase{"LeftBankStart", 44, 0, 0, -400, 0, 0, -400, 0, 1, 100, -1},
    groundcase{"LeftBankEnd", 44, 0, 0, 400, 0, 0, 400, 0, 1, 136, -1},
    groundcase{"TunnelRoof", 66, 0, 0, 0, 150, 0, 0, 150, 1, 532, -1},
    groundcase{"TunnelWall", 66, 0, 200, 0, 0, 100, 0, 0, 4, 0, 152},
    groundcase{"TunnelMouth", 66, 0, 200, -500, 0, 200, -600, 0, 4, 0, 154},
    groundcase{"PipeFloor", 68, 0, 0, 0, 0, 0, 0, 0, 1, 228, -1},
    groundcase{"PipeRim", 68, 0, 100, 0, 0, 200, 0, 0, 4, 0, 155},
    groundcase{"PipeEntranceMiddle", 70, 0, 0, 0, 0, 0, 0, 0, 1, 280, -1},
    groundcase{"CorkscrewOutsideThePlanes", 85, 0, 0, 0, 0, 0, 0, 0, 1, 0, 185},
    groundcase{"CornerClimbStart", 117, 0, -500, -100, 0, -500, -100, 0, 1, 316, -1},
    groundcase{"BarrierWall", 115, 0, 50, -260, 0, 50, -300, 0, 1, 0, 145},
    groundcase{"BarnFromSouth", 159, 0, 0, 0, 0, 0, -200, 0, 4, 0, 161},
    groundcase{"BarnFromInside", 159, 0, 0, 0, 0, 10, 10, 0, 4, 0, -1},
    groundcase{"OfficeTurned", 164, 0, 0, 150, 0, 0, 250, 0, 4, 0, 173},
    groundcase{"ScenerySign", 212, 0, 0, 0, 0, 0, 0, 0, 4, 0, -1}),
    [](const auto& info) { return info.param.name; });
// clang-format on

TEST_F(Ground, BaseHeightIsACheckerboardOffTheRoadAndRaisedOnIt) {
  // Squares are 256 units wide, and an odd sum of the two square numbers adds 1. At dx 256 the
  // square is (43, 78), sum 121, so the base is 1. Road and water give 2 wherever they lie, and
  // terrain 6 adds 450 to either result.
  struct heightcase {
    uint8_t code, terrain;
    int16_t dx;
    int16_t base;
  };
  // The cell centre (10752, 19968) lies on square (42, 78): even.
  const heightcase cases[] = {{0, 0, 0, 0}, {0, 0, 256, 1}, {0, 0, -256, 1}, {0, 6, 0, 450},
                              {0, 6, 256, 451}, {4, 0, 0, 2}, {4, 6, 0, 452}, {0, 1, 0, 2}};
  for (const heightcase& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.code) << " " << int(c.terrain) << " " << c.dx);
    tile(column, row, c.code);
    terrain(column, row, c.terrain);
    EXPECT_EQ(groundquery(at(0, c.dx, 0, 0), at(0, c.dx, 0, 0)).baseheight, c.base);
  }
}

TEST_F(Ground, TheTileAndTerrainLayersRunInOppositeRowOrder) {
  // Path row 2 is tile element 30 * 27 + 3 and terrain element 30 * 2 + 3.
  pc::poke8(track + (30 * 27 + 3), 4);
  // The terrain layer begins 901 bytes in, after the 30 * 30 tile bytes and one more byte.
  pc::poke8(track + (901 + 30 * 2 + 3), 1);
  vec centre{3 * 1024 + 512, 0, 27 * 1024 + 512};
  // 300 units from the centre is past the road's edge, so the answer must come from the terrain
  // layer. Had the query taken both layers in the same row order, it would miss the water here.
  vec beside{3 * 1024 + 812, 0, 27 * 1024 + 512};
  EXPECT_EQ(groundquery(centre, centre).surface, 1);
  EXPECT_EQ(groundquery(beside, beside).surface, 5);
  vec mirrored{3 * 1024 + 512, 0, 2 * 1024 + 512};  // path row 27: nothing there
  EXPECT_EQ(groundquery(mirrored, mirrored).surface, 4);
}

TEST_F(Ground, BeyondTheGridTheDefaultsStay) {
  piece(0, 0, 4);
  piece(29, 29, 4);
  // One point past each side of the grid: 30 cells of 1024 end at 30720, so that value is the
  // first one outside.
  for (vec p : {vec{-5, 0, 100}, vec{30720, 0, 100}, vec{100, 0, -1}, vec{100, 0, 30720}}) {
    const groundresult& g = groundquery(p, p);
    EXPECT_EQ(g.surface, 4);
    EXPECT_EQ(g.planeindex, 0);
    EXPECT_EQ(g.wall, -1);
    EXPECT_EQ(g.walltop, -12);
    EXPECT_EQ(g.wallbottom, -1000);
  }
}

// The same point on the same track gives two answers, so a query's result depends on the
// simulation's clock as well as on the map.
TEST_F(Ground, TheStartLinePlaneOnlyWhileTheClockWaits) {
  piece(column, row, 1);
  race::simulation::state().clock = 1;
  vec p = at(1, 10, 0, -400);
  EXPECT_EQ(groundquery(p, p).planeindex, 0);
  race::simulation::state().clock = 0;
  EXPECT_EQ(groundquery(p, p).planeindex, 524);
}

TEST_F(Ground, TheLoopIsRoadOrNotByTheHalf) {
  piece(column, row, 64);
  // Lateral -300 at 300 along: the climbing lane in the lower half, outside
  // the lane over the top.
  vec low = at(64, -300, 200, 300), high = at(64, -300, 600, 300);
  // The result is held by reference, so its fields are checked before the next query is made.
  const groundresult& g = groundquery(low, low);
  EXPECT_EQ(g.surface, 1);
  EXPECT_EQ(g.planeindex, 4 * 46);
  EXPECT_EQ(g.upperlevel, 0);
  EXPECT_EQ(groundquery(high, high).surface, 4);
  // Only 100 from the middle at the same height as the miss above, this point is on the lane over
  // the top and gets that lane's plane.
  vec upper = at(64, 100, 600, 300);
  EXPECT_EQ(groundquery(upper, upper).surface, 1);
  EXPECT_EQ(groundquery(upper, upper).planeindex, 4 * 49);
}

TEST_F(Ground, WallsTurnWithThePieceAndFlip) {
  // Synthetic records: wall 161 at (0, -151) facing 0, wall 101 at (120, 0).
  pc::farptr walls = engine::memory::reservebytes("walls", race::ground::wallrecords * 6);
  pc::farptr plans = engine::memory::reservebytes("plans", race::ground::planrecords * 34);
  pc::fill(walls, 0, race::ground::wallrecords * 6);
  pc::fill(plans, 0, race::ground::planrecords * 34);
  pc::poke16(walls + 161 * 6 + 4, static_cast<uint16_t>(-151));
  // An angle other than 0 makes the flip visible in the result, since a flipped wall subtracts it.
  pc::poke16(walls + 101 * 6, 100);
  pc::poke16(walls + 101 * 6 + 2, 120);
  race::ground::setsurfaces(plans, walls);
  piece(column, row, 160);  // barn turned by 512
  vec inside = at(160, 0, 0, 0), north = at(160, 0, 0, 200);
  // The move runs from z 200 to 0 and so crosses the wall, which the turn by 512 carries from z
  // -151 to z 151.
  const groundresult& g = groundquery(inside, north);
  EXPECT_EQ(g.wall, 161);
  EXPECT_EQ(g.walltop, 425);
  EXPECT_EQ(g.wallangle, 512);
  EXPECT_EQ(g.wallx, at(160, 0, 0, 0).x);
  EXPECT_EQ(g.wallz, at(160, 0, 0, 151).z);
  piece(column, row, 50);  // straight bank turned by 768, outer wall flipped
  vec p = at(50, 0, 0, 100), before = at(50, 0, 0, 130);
  const groundresult& b = groundquery(p, before);
  EXPECT_EQ(b.wall, 101);
  // The flip turns 100 into 512 - 100 = 412. Adding the piece's 768 gives 1180, which wraps at
  // 1024 to 156.
  EXPECT_EQ(b.wallangle, (768 + 512 - 100) & 1023);
  EXPECT_EQ(b.wallx, at(50, 0, 0, 0).x);
  // A turn by 768 takes (x, z) to (-z, x), so the wall at (120, 0) ends up at (0, 120), between
  // the two points.
  EXPECT_EQ(b.wallz, at(50, 0, 0, 120).z);
}

TEST_F(Ground, HeightAboveSurface) {
  pc::farptr plans = engine::memory::reservebytes("plans", race::ground::planrecords * 34);
  pc::fill(plans, 0, race::ground::planrecords * 34);
  // Plane index 12: origin y 100, a normal tilted towards +z.
  pc::poke16(plans + 12 * 34 + 6, 100);
  // The normal's y and z parts, 7094 and -4096, make a vector about 8192 long, the fixed-point one
  // that the expected heights divide by.
  pc::poke16(plans + 12 * 34 + 12, 7094);
  pc::poke16(plans + 12 * 34 + 14, static_cast<uint16_t>(-4096));
  race::ground::setsurfaces(plans, pc::farptr());
  terrain(column, row, 7);
  vec p = at(0, 0, 300, 0);
  const groundresult& g = groundquery(p, p);
  // The expected heights below hold only if terrain 7 selects the record filled in above, so a
  // mismatch ends the test here.
  ASSERT_EQ(g.planeindex, 12);
  EXPECT_EQ(race::ground::heightabovesurface(0, p.x, 300, p.z), 300 - g.baseheight);
  // With a base height of 0 the point is 200 above the plane's origin, and 7094 * 200 / 8192 gives
  // 173. It is less than 200 because the distance is taken along the tilted normal.
  EXPECT_EQ(race::ground::heightabovesurface(12, p.x, 300, p.z), (7094 * (300 - 100 - g.baseheight)) / 8192);
  // Moving 100 along z climbs the slope: the normal's z part takes away 4096 * 100, and with base
  // 0 the height falls from 173 to 123.
  EXPECT_EQ(race::ground::heightabovesurface(12, p.x, 300, static_cast<int16_t>(p.z + 100)),
            (7094 * (300 - 100 - g.baseheight) - 4096 * 100) / 8192);
}

TEST_F(Ground, ObstaclePointsTurnWithThePieceAndRiseOnThePlateau) {
  vec out[8];
  EXPECT_EQ(race::ground::obstaclepoints(column, row, out), 0);
  piece(column, row, 116);  // barriers, turned by 768
  terrain(column, row, 6);
  // The count must hold before the points are read, because entries past it are not filled in.
  ASSERT_EQ(race::ground::obstaclepoints(column, row, out), 4);
  // (23, -255) turned by 768 is (255, 23).
  EXPECT_EQ(out[0].x, at(116, 255, 0, 0).x);
  EXPECT_EQ(out[0].z, at(116, 0, 0, 23).z);
  EXPECT_EQ(out[0].y, 450);
  piece(column, row, 85);  // corkscrew over two rows: a filler reaches the owner
  terrain(column, row, 0);
  // Row + 1 holds only the filler, yet the points come back relative to the owner's reference
  // point, the edge shared by both rows.
  ASSERT_EQ(race::ground::obstaclepoints(column, row + 1, out), 2);
  EXPECT_EQ(out[1].z, at(85, 0, 0, 512).z);
  EXPECT_EQ(out[1].y, 0);
  piece(column, row, 153);  // a tree
  ASSERT_EQ(race::ground::obstaclepoints(column, row, out), 1);
  EXPECT_EQ(out[0].x, at(153, 0, 0, 0).x);
}

TEST_F(Ground, BrokenFillersAreEmptyGround) {
  tile(0, 0, 255);         // no owner left of column 0
  tile(5, 5, 254);         // its owner above is empty
  tile(6, 6, 240);         // a code without a record
  // Each point lies in the cell of one tile set above, with z cell 29 - row: rows 0, 5 and 6
  // become 29, 24 and 23.
  for (vec p : {vec{100, 0, 29 * 1024 + 100}, vec{5 * 1024 + 512, 0, 24 * 1024 + 512}, vec{6 * 1024 + 512, 0, 23 * 1024 + 512}}) {
    EXPECT_EQ(groundquery(p, p).surface, 4);
  }
  // The obstacle lookup follows fillers too, so it has to stop at the missing owner in the same
  // way and give no points.
  vec out[8];
  EXPECT_EQ(race::ground::obstaclepoints(0, 0, out), 0);
}

}  // namespace
