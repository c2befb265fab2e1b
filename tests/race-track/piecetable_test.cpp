// Rows of the piece catalogue checked by hand against the piece list, the
// waypoint lists' given gates, the slope forms, and the byte layouts of the
// race's records.
#include "race/piecetable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "race/ground.h"
#include "race/simstate.h"

namespace {

namespace pt = race::piecetable;

// Finds a shape's number by name, counting from 1 so that 0 is left for "none", which is also the
// result for an unknown name. The occurrence is counted down only on a name match, so
// shape("cact", 1) skips the first cact and returns the second.
uint16_t shape(const char* name, int occurrence = 0) {
  for (int i = 0; i < pt::trackshapecount; ++i)
    if (std::string(pt::trackshapenames[i]) == name && occurrence-- == 0) return static_cast<uint16_t>(i + 1);
  return 0;
}

// The expected fields of one piece, in the order the table below fills them. Orientations are in
// units of 1024 to the full circle, so 256 is a quarter turn.
struct row {
  int code;
  uint16_t shape, lowshape;
  uint8_t geometry, surface, cells, companion, groundlevel;
  uint16_t orientation;
};

TEST(PieceTable, RowsCheckedByHand) {
  const row rows[] = {
      {0, 0, 0, 64, 255, 0, 0, 0, 0},
      {1, shape("fini"), shape("zfin"), 0, pt::paved, 0, 4, 0, 0},
      {2, pt::carshape(0, 1), pt::carshape(0, 2), 64, 255, 0, 0, 0, 0},
      {13, shape("stur"), shape("zstu"), 3, pt::paved, 3, 0, 1, 256},
      {19, shape("turn"), shape("ztur"), 2, pt::dirt, 0, 0, 1, 256},
      {33, shape("stur"), shape("zstu"), 3, pt::icy, 3, 0, 1, 256},
      {60, shape("chi2"), shape("zch2"), 5, pt::paved, 3, 0, 1, 0},
      {61, shape("chi1"), shape("zch1"), 4, pt::paved, 3, 0, 1, 256},
      {64, shape("loop"), shape("zloo"), 27, pt::paved, pt::tworows, 206, 0, 0},
      {65, shape("loop"), shape("zloo"), 27, pt::paved, pt::twocolumns, 207, 0, 256},
      {101, shape("elsp"), shape("zesp"), 22, pt::paved, 0, 5, 0, 0},
      {111, shape("gwro"), shape("zgwr"), 10, pt::nosurface, 0, 0, 0, 0},
      {137, shape("fini"), shape("zfin"), 0, pt::dirt, 0, 15, 0, 768},
      {141, shape("offl"), shape("zofl"), 6, pt::icy, 0, 0, 1, 512},
      {152, shape("cact"), shape("cact", 1), 72, pt::paved, 0, 0, 0, 0},
      {170, shape("wind"), shape("zwin"), 69, pt::nosurface, 0, 0, 0, 256},
      {181, shape("fini"), shape("zfin"), 0, pt::paved, 0, 5, 0, 768},
      {197, shape("elsp"), shape("zesp"), 19, pt::paved, 0, 225, 0, 256},
      {206, shape("loo1"), shape("loo1"), 27, pt::paved, pt::tworows, 0, 0, 0},
      {233, shape("goui"), shape("goui"), 255, pt::paved, 0, 0, 1, 256},
      {234, shape("exp0"), shape("exp0"), 255, pt::paved, 0, 0, 1, 0},
      {238, pt::carshape(0, 3), pt::carshape(0, 3), 255, pt::paved, 0, 0, 1, 0},
      {245, pt::carshape(1, 6), pt::carshape(1, 6), 255, pt::paved, 0, 0, 1, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.code);
    const pt::piecerecord& p = pt::piece(r.code);
    EXPECT_EQ(p.shape, r.shape);
    EXPECT_EQ(p.lowshape, r.lowshape);
    EXPECT_EQ(p.geometry, r.geometry);
    EXPECT_EQ(p.surface, r.surface);
    EXPECT_EQ(p.cells, r.cells);
    EXPECT_EQ(p.companion, r.companion);
    EXPECT_EQ(p.groundlevel, r.groundlevel);
    EXPECT_EQ(p.orientation, r.orientation);
    // This field has no column in the table because it must be 0 for each listed piece.
    EXPECT_EQ(p.zero, 0);
  }
}

// One expected lane of a piece. The gates field is the length of the lane's waypoint list, and
// alternative tells whether the lane has a second list.
struct lanerow {
  int code, lane;
  uint8_t sidea, sideb, levela, levelb;
  uint16_t orientation;
  uint8_t gates;
  bool alternative;
};

TEST(PieceTable, LanesCheckedByHand) {
  const lanerow lanes[] = {
      {1, 0, 2, 1, 0, 0, 0, 2, false},     {5, 0, 3, 4, 0, 0, 768, 2, false},
      {6, 0, 3, 2, 0, 0, 768, 5, false},   {12, 0, 1, 9, 0, 0, 512, 17, false},
      {40, 0, 2, 1, 0, 3, 0, 2, false},    {55, 0, 6, 5, 3, 2, 256, 17, false},
      {63, 0, 4, 9, 0, 0, 256, 17, false}, {64, 0, 11, 1, 0, 0, 0, 23, false},
      {70, 0, 2, 1, 0, 4, 0, 2, false},    {85, 0, 11, 1, 0, 0, 0, 13, false},
      {90, 0, 6, 9, 0, 0, 256, 3, false},  {90, 1, 6, 5, 0, 0, 256, 17, false},
      {101, 0, 1, 2, 1, 1, 512, 2, false}, {101, 1, 3, 4, 0, 0, 768, 2, false},
      {109, 0, 2, 1, 5, 5, 0, 2, true},    {112, 0, 4, 3, 0, 5, 256, 3, true},
      {118, 0, 9, 6, 0, 1, 768, 29, false}, {146, 1, 4, 2, 0, 0, 256, 5, false},
      {197, 0, 3, 4, 0, 1, 768, 2, false},
  };
  for (const lanerow& l : lanes) {
    SCOPED_TRACE(testing::Message() << l.code << " lane " << l.lane);
    auto list = pt::lanes(pt::piece(l.code));
    // Stops the test before the index below could run past a list that is too short.
    ASSERT_GT(list.size(), static_cast<size_t>(l.lane));
    const pt::lanerecord& r = list[l.lane];
    EXPECT_EQ(r.sidea, l.sidea);
    EXPECT_EQ(r.sideb, l.sideb);
    EXPECT_EQ(r.levela, l.levela);
    EXPECT_EQ(r.levelb, l.levelb);
    EXPECT_EQ(r.orientation, l.orientation);
    EXPECT_EQ(r.waypoints, l.gates);
    // The length is held twice, in the lane record and in the list itself, and the two must agree.
    EXPECT_EQ(pt::gates(r.waypointlist).size(), l.gates);
    // List numbers start at 1, so 0 means that there is no alternative list.
    EXPECT_EQ(r.altwaypointlist != 0, l.alternative);
  }
  EXPECT_TRUE(pt::lanes(pt::piece(151)).empty());
  EXPECT_EQ(pt::lanes(pt::piece(75)).size(), 2u);
}

// Walks the whole catalogue for rules that the hand-checked rows can't prove for other pieces.
TEST(PieceTable, EveryLaneListCountsItsLanesAndEveryWaypointListExists) {
  for (int code = 0; code < pt::piececount; ++code) {
    SCOPED_TRACE(code);
    auto list = pt::lanes(pt::piece(code));
    for (size_t i = 0; i < list.size(); ++i) {
      // The first record carries the number of lanes and the following ones carry 0: the two lanes
      // of piece 75 hold 2 and 0.
      EXPECT_EQ(list[i].count, i == 0 ? list.size() : 0u);
      EXPECT_GE(list[i].waypointlist, 1);
      // The highest list number is itself valid, because the numbering starts at 1.
      EXPECT_LE(list[i].waypointlist, pt::waypointlistcount);
      EXPECT_EQ(list[i].waypoints, pt::gates(list[i].waypointlist).size());
      EXPECT_TRUE(list[i].signmarker <= 2 || list[i].signmarker == 255);
    }
  }
}

TEST(PieceTable, GivenGatesAndPoints) {
  auto same = [](pt::gate g, pt::waypoint a, pt::waypoint b) {
    return g.a.x == a.x && g.a.y == a.y && g.a.z == a.z && g.b.x == b.x && g.b.y == b.y && g.b.z == b.z;
  };
  // These gates cut a quarter circle about (-512, -512), with the inner edge at radius 392 and the
  // outer at 632. Gate 2 lies at 45 degrees: 392 * 0.7071 = 277, and -512 + 277 = -235.
  uint16_t curve = pt::lanes(pt::piece(6))[0].waypointlist;
  EXPECT_TRUE(same(pt::gates(curve)[0], {-133, -1, -412}, {99, -1, -351}));
  EXPECT_TRUE(same(pt::gates(curve)[2], {-235, -1, -235}, {-65, -1, -65}));
  EXPECT_TRUE(same(pt::gates(curve)[4], {-410, -1, -134}, {-347, -1, 98}));
  // This is gate 0 of the curve above with x negated. The two points also change places, so that a
  // keeps the smaller x.
  uint16_t mirrored = pt::lanes(pt::piece(79))[1].waypointlist;
  EXPECT_TRUE(same(pt::gates(mirrored)[0], {-99, -1, -351}, {133, -1, -412}));
  // The same construction on a larger scale: centre (-1024, -1024), radii 1416 and 1656. Gate 8 is
  // the middle one of 17.
  uint16_t big = pt::lanes(pt::piece(10))[0].waypointlist;
  EXPECT_TRUE(same(pt::gates(big)[8], {-23, -1, -23}, {147, -1, 147}));
  EXPECT_TRUE(same(pt::gates(big)[16], {-894, -1, 386}, {-872, -1, 625}));
  // Gate 11, the middle of 23, is the top of the loop. Entry and exit are half-turn images of each
  // other: negating x and z of gate 0 and swapping its points gives gate 22.
  uint16_t loop = pt::lanes(pt::piece(64))[0].waypointlist;
  EXPECT_TRUE(same(pt::gates(loop)[0], {-174, 0, -868}, {100, 0, -868}));
  EXPECT_TRUE(same(pt::gates(loop)[11], {-200, 975, 0}, {200, 975, 0}));
  EXPECT_TRUE(same(pt::gates(loop)[22], {-100, 0, 868}, {174, 0, 868}));
  // The gates turn about the piece's own centre at radii 632 and 392 while climbing from 19 to
  // 437, which is 418 over 22 gates or 19 a gate.
  uint16_t climb = pt::lanes(pt::piece(117))[0].waypointlist;
  EXPECT_TRUE(same(pt::gates(climb)[3], {-611, 19, 161}, {-379, 19, 100}));
  EXPECT_TRUE(same(pt::gates(climb)[25], {-610, 437, -165}, {-378, 437, -102}));
  // The middle of the S crosses the centre diagonally: 85 * 1.414 = 120 to either side, so the
  // road is 240 wide here too.
  uint16_t sbend = pt::lanes(pt::piece(60))[0].waypointlist;
  EXPECT_TRUE(same(pt::gates(sbend)[8], {-85, -1, 85}, {85, -1, -85}));
  // Halfway through the corkscrew the points have changed sides, a now having the larger x: the
  // road is upside down.
  uint16_t cork = pt::lanes(pt::piece(85))[0].waypointlist;
  EXPECT_TRUE(same(pt::gates(cork)[6], {31, 235, 0}, {-31, 235, 0}));
  uint16_t crossing = pt::lanes(pt::piece(101))[0].waypointlist;
  // Besides its gates, a list holds single points, which are read by their offset.
  pt::waypoint cp = pt::listpoint(crossing, pt::checkpointoffset);
  EXPECT_EQ(cp.x, 120);
  EXPECT_EQ(cp.y, 450);
  EXPECT_EQ(cp.z, 200);
  uint16_t water = pt::lanes(pt::piece(109))[0].altwaypointlist;
  EXPECT_EQ(pt::listpoint(water, pt::signbtoa).x, -400);
}

TEST(PieceTable, SlopeForms) {
  struct slope {
    uint8_t terrain, tile, form;
  };
  // Each terrain from 7 to 10 adds 0 to 3 to the form of a tile group: tiles 14 and 15 start at
  // 186, so tile 14 on terrain 9 gives 188. A form of 0 means that the tile doesn't fit the
  // terrain, as with tile 5 on terrain 7, which belongs to terrains 8 and 10.
  const slope cases[] = {
      {7, 4, 182},  {7, 14, 186}, {7, 24, 190}, {7, 39, 194}, {7, 59, 194}, {7, 98, 194},
      {8, 5, 183},  {8, 15, 187}, {8, 25, 191}, {8, 36, 195}, {8, 56, 195}, {8, 95, 195},
      {9, 4, 184},  {9, 14, 188}, {9, 24, 192}, {9, 38, 196}, {9, 58, 196}, {9, 97, 196},
      {10, 5, 185}, {10, 15, 189}, {10, 25, 193}, {10, 37, 197}, {10, 57, 197},
      {10, 96, 0},  {7, 5, 0},    {8, 4, 0},    {9, 6, 0},    {11, 4, 0},   {6, 4, 0}, {7, 253, 0},
  };
  for (const slope& s : cases) EXPECT_EQ(pt::slopeelement(s.terrain, s.tile), s.form) << int(s.terrain) << " " << int(s.tile);
}

TEST(RecordLayouts, FieldsStandAtTheirBytes) {
  race::simstate s;
  // With the rest cleared, a non-zero byte found below can come only from the fields set here,
  // each of which has a value of its own.
  std::memset(&s, 0, sizeof s);
  s.stats.tick = 0x1234;
  s.player.flags = 0x55;
  s.opponent.x = 0x01020304;
  s.randomstate[0] = 0x77;
  s.reserved = 0x99;
  const uint8_t* raw = reinterpret_cast<const uint8_t*>(&s);
  // Values are stored low byte first, so 0x1234 at byte 320 reads 0x34, then 0x12.
  EXPECT_EQ(raw[320], 0x34);
  EXPECT_EQ(raw[321], 0x12);
  // The player's record starts at 338 and its flags are byte 207, which is 545; the opponent's x
  // follows directly at 546.
  EXPECT_EQ(raw[338 + 207], 0x55);
  EXPECT_EQ(raw[546], 0x04);
  EXPECT_EQ(raw[549], 0x01);
  EXPECT_EQ(raw[1006], 0x77);
  EXPECT_EQ(raw[1119], 0x99);

  race::ground::planrecord p{};
  p.normaly = 8192;
  p.orientation.m[8] = 16384;
  const uint8_t* praw = reinterpret_cast<const uint8_t*>(&p);
  EXPECT_EQ(praw[12] | praw[13] << 8, 8192);
  EXPECT_EQ(praw[32] | praw[33] << 8, 16384);

  // Piece 109 suits this check because its level and alternative list are not 0, so a wrong offset
  // is unlikely to pass by reading zeros.
  pt::lanerecord l = pt::lanes(pt::piece(109))[0];
  const uint8_t* lraw = reinterpret_cast<const uint8_t*>(&l);
  EXPECT_EQ(lraw[0], 1);                                 // count
  EXPECT_EQ(lraw[3], 5);                                 // level A: the water road
  EXPECT_EQ(lraw[10] | lraw[11] << 8, l.altwaypointlist);
}

}  // namespace
