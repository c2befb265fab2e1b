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

// Looks a shape up by name and gives its number counted from 1, so that 0 can mean no shape. Names
// may repeat in the table, and occurrence says how many earlier matches to pass over.
uint16_t shape(const char* name, int occurrence = 0) {
  for (int i = 0; i < pt::trackshapecount; ++i)
    if (std::string(pt::trackshapenames[i]) == name && occurrence-- == 0) return static_cast<uint16_t>(i + 1);
  // A misspelt name ends here, and its row fails against any piece that does have a shape.
  return 0;
}

// One expected catalogue record, in the order of the columns below. Orientation counts 1024 to a
// full turn, so 256, 512 and 768 are quarter, half and three-quarter turns.
struct row {
  int code;
  uint16_t shape, lowshape;
  uint8_t geometry, surface, cells, companion, groundlevel;
  uint16_t orientation;
};

// Compares a hand-written selection of codes field by field, so a shifted row or two exchanged
// columns in the catalogue show up under the code concerned.
TEST(PieceTable, RowsCheckedByHand) {
  // Pieces of one kind often differ in a single column: 5 and 15 are the same road turned by 256,
  // one paved and one dirt. The companion is another piece code, or 0 for none: 64 names 206,
  // whose own row repeats its geometry, cells and orientation. A quarter turn also exchanges the
  // cells: the loop takes two rows as 64 and two columns as 65.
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
      {3, pt::carshape(1, 1), pt::carshape(1, 2), 64, 255, 0, 0, 0, 0},
      {5, shape("road"), shape("zroa"), 1, pt::paved, 0, 0, 1, 256},
      {8, shape("turn"), shape("ztur"), 2, pt::paved, 0, 0, 1, 512},
      {10, shape("stur"), shape("zstu"), 3, pt::paved, 3, 0, 1, 768},
      {15, shape("road"), shape("zroa"), 1, pt::dirt, 0, 0, 1, 256},
      {22, shape("stur"), shape("zstu"), 3, pt::dirt, 3, 0, 1, 512},
      {27, shape("turn"), shape("ztur"), 2, pt::icy, 0, 0, 1, 0},
      {35, shape("elrd"), shape("zelr"), 18, pt::paved, 0, 0, 0, 768},
      {37, shape("ramp"), shape("zram"), 16, pt::paved, 0, 0, 0, 768},
      {42, shape("rban"), shape("zrba"), 24, pt::paved, 0, 0, 0, 512},
      {45, shape("lban"), shape("zlba"), 23, pt::paved, 0, 0, 0, 256},
      {48, shape("bank"), shape("zban"), 25, pt::paved, 0, 0, 0, 512},
      {54, shape("btur"), shape("zbtu"), 26, pt::paved, 3, 0, 0, 512},
      {58, shape("brid"), shape("zbri"), 16, pt::paved, 0, 0, 0, 0},
      {63, shape("chi2"), shape("zch2"), 5, pt::paved, 3, 0, 1, 256},
      {67, shape("tunn"), shape("ztun"), 28, pt::paved, 0, 209, 0, 768},
      {69, shape("pipe"), shape("zpip"), 30, pt::paved, 0, 211, 0, 256},
      {72, shape("spip"), shape("zspi"), 29, pt::paved, 0, 0, 0, 768},
      {74, shape("inte"), shape("zint"), 12, pt::paved, 0, 0, 1, 0},
      {77, shape("offl"), shape("zofl"), 6, pt::paved, 0, 0, 1, 512},
      {80, shape("offr"), shape("zofr"), 7, pt::paved, 0, 0, 1, 768},
      {84, shape("hpip"), shape("zhpi"), 31, pt::paved, 0, 211, 0, 256},
      {86, shape("vcor"), shape("zvco"), 35, pt::paved, pt::twocolumns, 0, 0, 256},
      {88, shape("sofl"), shape("zsol"), 8, pt::paved, 3, 0, 1, 768},
      {93, shape("sofr"), shape("zsor"), 9, pt::paved, 3, 0, 1, 512},
      {96, shape("sram"), shape("zsra"), 17, pt::paved, 0, 0, 0, 768},
      {100, shape("selr"), shape("zser"), 20, pt::paved, 0, 0, 0, 768},
      {102, shape("elsp"), shape("zesp"), 22, pt::paved, 0, 4, 0, 768},
      {104, shape("elsp"), shape("zesp"), 19, pt::paved, 0, 0, 0, 768},
      {107, shape("sest"), shape("zses"), 21, pt::paved, 3, 0, 0, 512},
      {110, shape("wroa"), shape("zwro"), 11, pt::paved, 0, 0, 0, 768},
      {114, shape("gwro"), shape("zgwr"), 10, pt::nosurface, 0, 0, 0, 768},
      {116, shape("barr"), shape("zbar"), 34, pt::paved, 0, 5, 0, 768},
      {119, shape("lco0"), shape("zlco"), 32, pt::paved, 3, 200, 0, 512},
      {122, shape("rco0"), shape("zrco"), 33, pt::paved, 3, 203, 0, 768},
      {125, shape("inte"), shape("zint"), 12, pt::dirt, 0, 0, 1, 0},
      {129, shape("offl"), shape("zofl"), 6, pt::dirt, 0, 0, 1, 256},
      {132, shape("offr"), shape("zofr"), 7, pt::dirt, 0, 0, 1, 512},
      {135, shape("fini"), shape("zfin"), 0, pt::dirt, 0, 14, 0, 512},
      {138, shape("inte"), shape("zint"), 12, pt::icy, 0, 0, 1, 0},
      {146, shape("offr"), shape("zofr"), 7, pt::icy, 0, 0, 1, 256},
      {149, shape("fini"), shape("zfin"), 0, pt::icy, 0, 25, 0, 256},
      {151, shape("palm"), shape("zpal"), 74, pt::paved, 0, 0, 0, 0},
      {153, shape("tree"), shape("tree"), 71, pt::paved, 0, 0, 0, 0},
      {154, shape("tenn"), shape("zten"), 73, pt::paved, 0, 0, 0, 0},
      {157, shape("gass"), shape("zgas"), 66, pt::paved, 0, 0, 0, 768},
      {161, shape("barn"), shape("zbrn"), 65, pt::paved, 0, 0, 0, 768},
      {166, shape("offi"), shape("zoff"), 68, pt::paved, 0, 0, 0, 256},
      {168, shape("wind"), shape("zwin"), 69, pt::nosurface, 0, 0, 0, 512},
      {173, shape("boat"), shape("zboa"), 70, pt::paved, 0, 0, 0, 768},
      {176, shape("rest"), shape("zres"), 67, pt::nosurface, 0, 0, 0, 512},
      {179, shape("fini"), shape("zfin"), 0, pt::paved, 0, 4, 0, 512},
      {184, shape("rdup"), shape("zrdu"), 1, pt::paved, 0, 0, 1, 512},
      {189, shape("rdup"), shape("zrdu"), 1, pt::dirt, 0, 0, 1, 256},
      {192, shape("rdup"), shape("zrdu"), 1, pt::icy, 0, 0, 1, 512},
      {195, shape("elsp"), shape("zesp"), 19, pt::paved, 0, 223, 0, 768},
      {199, shape("lco1"), shape("lco1"), 32, pt::paved, 3, 0, 0, 768},
      {204, shape("rco1"), shape("rco1"), 33, pt::paved, 3, 0, 0, 512},
      {207, shape("loo1"), shape("loo1"), 27, pt::paved, pt::twocolumns, 0, 0, 256},
      {209, shape("tun2"), shape("tun2"), 28, pt::paved, 0, 0, 0, 256},
      {211, shape("pip2"), shape("pip2"), 30, pt::paved, 0, 0, 0, 256},
      {212, shape("sigl"), shape("sigl"), 255, pt::paved, 0, 0, 0, 0},
      {213, shape("sigr"), shape("sigr"), 255, pt::paved, 0, 0, 0, 0},
      {214, shape("fenc"), shape("zfen"), 255, pt::paved, 0, 0, 0, 0},
      {216, shape("lake"), shape("lake"), 255, pt::paved, 0, 0, 1, 0},
      {218, shape("lakc"), shape("lakc"), 255, pt::paved, 0, 0, 1, 768},
      {221, shape("high"), shape("high"), 255, pt::paved, 0, 0, 1, 0},
      {224, shape("goup"), shape("goup"), 255, pt::paved, 0, 0, 1, 512},
      {228, shape("gouo"), shape("gouo"), 255, pt::paved, 0, 0, 1, 512},
      {231, shape("goui"), shape("goui"), 255, pt::paved, 0, 0, 1, 768},
      {236, shape("exp2"), shape("exp2"), 255, pt::paved, 0, 0, 1, 0},
      {241, pt::carshape(0, 6), pt::carshape(0, 6), 255, pt::paved, 0, 0, 1, 0},
      {243, pt::carshape(1, 4), pt::carshape(1, 4), 255, pt::paved, 0, 0, 1, 0},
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
    // This field has no column in the table because it has to be 0 in each row.
    EXPECT_EQ(p.zero, 0);
  }
}

// One expected lane of a piece. A lane runs from side A to side B and has a level at each end;
// gates is the length of its waypoint list, and alternative tells whether it has a second list for
// driving from B to A.
struct lanerow {
  int code, lane;
  uint8_t sidea, sideb, levela, levelb;
  uint16_t orientation;
  uint8_t gates;
  bool alternative;
};

// Checks the lane records for both their ends and their link to the waypoint lists. A piece with
// two lanes is listed once for each lane that is checked, with the lane's index in the second
// column.
TEST(PieceTable, LanesCheckedByHand) {
  // The sides follow the orientation. A straight lane goes from 2 to 1 at 0, from 4 to 3 at 256,
  // from 1 to 2 at 512 and from 3 to 4 at 768. This is the lane's own orientation, which need not
  // equal the piece's: piece 5 stands at 256 in the table above, its lane at 768. Piece 101 shows
  // why levels are kept for each lane: lane 0 crosses at level 1 while lane 1 passes at level 0.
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
      {4, 0, 2, 1, 0, 0, 0, 2, false},  {9, 0, 4, 1, 0, 0, 256, 5, false},  {11, 0, 12, 4, 0, 0, 0, 17, false},
      {13, 0, 6, 5, 0, 0, 256, 17, false},  {16, 0, 3, 2, 0, 0, 768, 5, false},  {21, 0, 12, 4, 0, 0, 0, 17, false},
      {25, 0, 3, 4, 0, 0, 768, 2, false},  {28, 0, 1, 3, 0, 0, 512, 5, false},  {34, 0, 1, 2, 1, 1, 512, 2, false},
      {35, 0, 3, 4, 1, 1, 768, 2, false},  {36, 0, 4, 3, 0, 1, 256, 2, false},  {39, 0, 1, 2, 0, 1, 512, 2, false},
      {43, 0, 3, 4, 0, 3, 768, 2, false},  {45, 0, 4, 3, 0, 3, 256, 2, false},  {47, 0, 3, 4, 0, 2, 768, 2, false},
      {48, 0, 1, 2, 3, 3, 512, 2, false},  {50, 0, 3, 4, 2, 2, 768, 2, false},  {52, 0, 8, 11, 2, 3, 768, 17, false},
      {54, 0, 1, 9, 3, 3, 512, 17, false},  {57, 0, 3, 4, 0, 1, 768, 2, false},  {60, 0, 11, 5, 0, 0, 0, 17, false},
      {61, 0, 6, 8, 0, 0, 256, 17, false},  {62, 0, 12, 1, 0, 0, 0, 17, false},  {65, 0, 4, 8, 0, 0, 256, 23, false},
      {67, 0, 3, 4, 0, 0, 768, 2, false},  {69, 0, 3, 4, 4, 4, 768, 2, false},  {73, 0, 4, 3, 0, 4, 256, 2, false},
      {74, 0, 1, 2, 0, 0, 512, 2, false},  {74, 1, 3, 4, 0, 0, 768, 2, false},  {76, 0, 3, 4, 0, 0, 768, 2, false},
      {76, 1, 3, 2, 0, 0, 768, 5, false},  {78, 1, 4, 1, 0, 0, 256, 5, false},  {80, 0, 3, 4, 0, 0, 768, 2, false},
      {80, 1, 3, 1, 0, 0, 768, 5, false},  {82, 1, 4, 2, 0, 0, 256, 5, false},  {84, 0, 3, 4, 4, 4, 768, 3, false},
      {86, 0, 4, 8, 0, 0, 256, 13, false},  {87, 0, 12, 5, 0, 0, 0, 3, false},  {87, 1, 12, 4, 0, 0, 0, 17, false},
      {89, 0, 1, 11, 0, 0, 512, 3, false},  {89, 1, 1, 9, 0, 0, 512, 17, false},  {91, 0, 11, 1, 0, 0, 0, 3, false},
      {91, 1, 11, 8, 0, 0, 0, 17, false},  {92, 0, 9, 6, 0, 0, 768, 3, false},  {92, 1, 9, 1, 0, 0, 768, 17, false},
      {94, 1, 4, 12, 0, 0, 256, 17, false},  {95, 0, 4, 3, 0, 1, 256, 2, false},  {98, 0, 1, 2, 0, 1, 512, 2, false},
      {100, 0, 3, 4, 1, 1, 768, 2, false},  {102, 0, 3, 4, 1, 1, 768, 2, false},  {102, 1, 1, 2, 0, 0, 512, 2, false},
      {105, 0, 8, 11, 1, 1, 768, 17, false},  {108, 0, 6, 5, 1, 1, 256, 17, false},  {110, 0, 3, 4, 5, 5, 768, 2, true},
      {111, 0, 2, 1, 0, 5, 0, 3, true},  {113, 0, 1, 2, 0, 5, 512, 3, true},  {114, 0, 3, 4, 0, 5, 768, 3, true},
      {115, 0, 2, 1, 0, 0, 0, 3, false},  {116, 0, 3, 4, 0, 0, 768, 3, false},  {117, 0, 11, 1, 0, 1, 0, 29, false},
      {119, 0, 5, 12, 0, 1, 512, 29, false},  {120, 0, 4, 8, 0, 1, 256, 29, false},  {121, 0, 12, 5, 0, 1, 0, 29, false},
      {122, 0, 8, 4, 0, 1, 768, 29, false},  {123, 0, 1, 11, 0, 1, 512, 29, false},  {124, 0, 6, 9, 0, 1, 256, 29, false},
      {126, 1, 2, 4, 0, 0, 0, 5, false},  {131, 1, 3, 1, 0, 0, 768, 5, false},  {133, 0, 4, 3, 0, 0, 256, 2, false},
      {134, 0, 2, 1, 0, 0, 0, 2, false},  {135, 0, 1, 2, 0, 0, 512, 2, false},  {136, 0, 4, 3, 0, 0, 256, 2, false},
      {137, 0, 3, 4, 0, 0, 768, 2, false},  {140, 1, 3, 2, 0, 0, 768, 5, false},  {143, 1, 2, 3, 0, 0, 0, 5, false},
      {148, 0, 1, 2, 0, 0, 512, 2, false},  {150, 0, 3, 4, 0, 0, 768, 2, false},  {179, 0, 1, 2, 0, 0, 512, 2, false},
      {180, 0, 4, 3, 0, 0, 256, 2, false},  {181, 0, 3, 4, 0, 0, 768, 2, false},  {182, 0, 2, 1, 0, 0, 0, 2, false},
      {183, 0, 3, 4, 0, 0, 768, 2, false},  {184, 0, 1, 2, 0, 0, 512, 2, false},  {185, 0, 4, 3, 0, 0, 256, 2, false},
      {187, 0, 3, 4, 0, 0, 768, 2, false},  {193, 0, 4, 3, 0, 0, 256, 2, false},  {194, 0, 1, 2, 0, 1, 512, 2, false},
      {195, 0, 4, 3, 0, 1, 256, 2, false},  {196, 0, 2, 1, 0, 1, 0, 2, false},
  };
  for (const lanerow& l : lanes) {
    SCOPED_TRACE(testing::Message() << l.code << " lane " << l.lane);
    auto list = pt::lanes(pt::piece(l.code));
    // Ends the test when the lane does not exist, since the next line would index past the list.
    ASSERT_GT(list.size(), static_cast<size_t>(l.lane));
    const pt::lanerecord& r = list[l.lane];
    EXPECT_EQ(r.sidea, l.sidea);
    EXPECT_EQ(r.sideb, l.sideb);
    EXPECT_EQ(r.levela, l.levela);
    EXPECT_EQ(r.levelb, l.levelb);
    EXPECT_EQ(r.orientation, l.orientation);
    // The record repeats the length of its list, and the two must agree. Lengths go with the form
    // of the lane: 2 gates for the straight 4, 5 for the corner 6, 17 for the wide corner 12, 23
    // for the loop 64.
    EXPECT_EQ(r.waypoints, l.gates);
    EXPECT_EQ(pt::gates(r.waypointlist).size(), l.gates);
    // List numbers start at 1, so 0 stands for no second list. In this table the lanes that have
    // one are just those with level 5 at an end.
    EXPECT_EQ(r.altwaypointlist != 0, l.alternative);
  }
  // Scenery such as the palm has an empty list, while a fork such as 75 has two lanes.
  EXPECT_TRUE(pt::lanes(pt::piece(151)).empty());
  EXPECT_EQ(pt::lanes(pt::piece(75)).size(), 2u);
}

// Walks the whole catalogue for the rules that hold whatever the piece, where the tests above look
// at chosen rows. Codes without lanes pass with nothing to check.
TEST(PieceTable, EveryLaneListCountsItsLanesAndEveryWaypointListExists) {
  for (int code = 0; code < pt::piececount; ++code) {
    SCOPED_TRACE(code);
    auto list = pt::lanes(pt::piece(code));
    for (size_t i = 0; i < list.size(); ++i) {
      // The first record holds the number of lanes and the following ones hold 0, so a two-lane
      // piece reads 2, 0. Code that needs the count has to start from the first record.
      EXPECT_EQ(list[i].count, i == 0 ? list.size() : 0u);
      EXPECT_GE(list[i].waypointlist, 1);
      EXPECT_LE(list[i].waypointlist, pt::waypointlistcount);
      EXPECT_EQ(list[i].waypoints, pt::gates(list[i].waypointlist).size());
      // 255 stands apart from the three small values and is the only other one allowed.
      EXPECT_TRUE(list[i].signmarker <= 2 || list[i].signmarker == 255);
    }
  }
}

// The waypoint list of a lane, or its list for driving B to A.
uint16_t listof(int code, int lane, bool backwards) {
  // The lane is indexed without a check, so callers may name only lanes that exist. Backwards
  // makes sense only for a lane with a second list, such as 109 or 111 below; for others the
  // result is 0, which is no list.
  const pt::lanerecord& l = pt::lanes(pt::piece(code))[lane];
  return backwards ? l.altwaypointlist : l.waypointlist;
}

bool same(pt::waypoint p, pt::waypoint q) { return p.x == q.x && p.y == q.y && p.z == q.z; }

// Checks single gates against known end points. A gate is the line from a to b across the lane,
// and the order of its ends counts: exchanging them fails the test.
TEST(PieceTable, GivenGates) {
  struct gaterow {
    int code, lane;
    bool backwards;
    int index;
    pt::waypoint a, b;
  };
  // Points are given before the lane's orientation is applied: the lane of 6 begins at side 3, yet
  // its gate 0 lies at negative z, like that of 4, which begins at side 2. Road gates are 240
  // wide: 4 runs from -120 to 120, and gate 2 of 6 spans 170 in both x and z, and 170 times the
  // root of 2 is about 240. Its middle, (-150, -150), lies about 512 from the cell corner (-512,
  // -512), so the bend follows a quarter circle.
  const gaterow rows[] = {
      {6, 0, false, 0, {-133, -1, -412}, {99, -1, -351}},
      {6, 0, false, 2, {-235, -1, -235}, {-65, -1, -65}},
      {6, 0, false, 4, {-410, -1, -134}, {-347, -1, 98}},
      {79, 1, false, 0, {-99, -1, -351}, {133, -1, -412}},
      {79, 1, false, 4, {347, -1, 98}, {410, -1, -134}},
      {10, 0, false, 8, {-23, -1, -23}, {147, -1, 147}},
      {10, 0, false, 16, {-894, -1, 386}, {-872, -1, 625}},
      {10, 0, false, 0, {387, -1, -902}, {626, -1, -882}},
      {91, 1, false, 0, {-626, -1, -882}, {-387, -1, -902}},
      {91, 1, false, 16, {872, -1, 625}, {894, -1, 386}},
      {64, 0, false, 0, {-174, 0, -868}, {100, 0, -868}},
      {64, 0, false, 5, {-400, 0, 0}, {0, 0, 0}},
      {64, 0, false, 11, {-200, 975, 0}, {200, 975, 0}},
      {64, 0, false, 17, {0, 0, 0}, {400, 0, 0}},
      {64, 0, false, 22, {-100, 0, 868}, {174, 0, 868}},
      {117, 0, false, 0, {-632, 0, -846}, {-392, 0, -846}},
      {117, 0, false, 3, {-611, 19, 161}, {-379, 19, 100}},
      {117, 0, false, 25, {-610, 437, -165}, {-378, 437, -102}},
      {117, 0, false, 28, {-632, 450, 846}, {-392, 450, 846}},
      {121, 0, false, 0, {392, 0, -846}, {632, 0, -846}},
      {121, 0, false, 3, {379, 19, 100}, {611, 19, 161}},
      {61, 0, false, 0, {367, -1, -915}, {600, -1, -898}},
      {61, 0, false, 8, {-85, -1, -85}, {85, -1, 85}},
      {61, 0, false, 16, {-600, -1, 898}, {-367, -1, 915}},
      {60, 0, false, 0, {-600, -1, -898}, {-367, -1, -915}},
      {60, 0, false, 8, {-85, -1, 85}, {85, -1, -85}},
      {60, 0, false, 16, {367, -1, 915}, {600, -1, 898}},
      {85, 0, false, 0, {-31, 0, -898}, {31, 0, -898}},
      {85, 0, false, 1, {31, 0, -749}, {84, 35, -749}},
      {85, 0, false, 6, {31, 235, 0}, {-31, 235, 0}},
      {85, 0, false, 12, {-31, 0, 898}, {31, 0, 898}},
      {4, 0, false, 0, {-120, -1, -334}, {120, -1, -334}},
      {1, 0, false, 0, {-120, -1, 128}, {120, -1, 128}},
      {66, 0, false, 1, {-120, -1, 334}, {120, -1, 334}},
      {70, 0, false, 0, {-84, -1, -334}, {84, -1, -334}},
      {68, 0, false, 1, {-84, 35, 334}, {-115, 88, 334}},
      {87, 0, false, 1, {392, -1, 0}, {632, -1, 0}},
      {91, 0, false, 2, {-632, -1, 668}, {-392, -1, 668}},
      {111, 0, false, 1, {0, -1, 168}, {312, -1, 168}},
      {111, 0, true, 2, {-360, -1, 334}, {-120, -1, 334}},
      {109, 0, false, 0, {120, -1, -334}, {360, -1, -334}},
      {109, 0, true, 1, {-120, -1, 334}, {-360, -1, 334}},
      {115, 0, false, 0, {-120, -1, -261}, {23, -1, -261}},
      {115, 0, false, 2, {-23, -1, 261}, {120, -1, 261}},
      {83, 0, false, 1, {-115, 88, 0}, {-115, 151, 0}},
  };
  // Mirrored bends also exchange the ends. Gate 0 of 6 has a at (-133, -412) and b at (99, -351);
  // in lane 1 of 79 those become b at (133, -412) and a at (-99, -351), so a stays on the same
  // side of the driver. In 85 the ends change over on the way: gate 6, the middle one of 13, runs
  // from 31 to -31 at height 235, while gates 0 and 12 run from -31 to 31.
  for (const gaterow& r : rows) {
    SCOPED_TRACE(testing::Message() << r.code << " lane " << r.lane << " gate " << r.index);
    auto gates = pt::gates(listof(r.code, r.lane, r.backwards));
    // A list that is too short ends the test here, before the gate is read.
    ASSERT_GT(gates.size(), static_cast<size_t>(r.index));
    EXPECT_TRUE(same(gates[r.index].a, r.a));
    EXPECT_TRUE(same(gates[r.index].b, r.b));
  }
}

// Checks the single points that a waypoint list keeps besides its gates, read through named
// offsets: one checkpoint and, in some lists, a sign point for each driving direction.
TEST(PieceTable, CheckpointAndSignPoints) {
  struct pointrow {
    int code, lane;
    bool backwards;
    pt::waypoint checkpoint;
    bool signs;  // the list stores sign points
    pt::waypoint atob, btoa;
  };
  // On a plain straight the two sign points are half a turn apart: (200, -334) from A to B and
  // (-200, 334) from B to A, so either driver meets the sign near the start and on the same side.
  // Heights follow the road: the ramp 36 has its signs at 81 near the low end and at 375 near the
  // high one, and 34, which is at level 1 throughout, has both at 450.
  const pointrow rows[] = {
      {4, 0, false, {200, 0, 0}, true, {200, 0, -334}, {-200, 0, 334}},
      {1, 0, false, {200, 0, 0}, true, {200, 0, -334}, {-200, 0, 334}},
      {66, 0, false, {120, 165, 0}, false, {}, {}},
      {70, 0, false, {115, 180, 0}, true, {200, 0, -334}, {-200, 0, 334}},
      {68, 0, false, {115, 180, 0}, true, {200, 0, -334}, {-200, 0, 334}},
      {74, 0, false, {200, 0, 200}, true, {200, 0, -334}, {-200, 0, 334}},
      {102, 1, false, {200, 0, 200}, true, {200, 0, -334}, {-200, 0, 334}},
      {87, 0, false, {300, 0, 200}, true, {712, 0, -668}, {-312, 0, 668}},
      {91, 0, false, {-300, 0, 200}, true, {-312, 0, -668}, {-712, 0, 668}},
      {6, 0, false, {-200, 0, 200}, false, {}, {}},
      {79, 1, false, {200, 0, 200}, false, {}, {}},
      {10, 0, false, {300, 0, 200}, false, {}, {}},
      {91, 1, false, {-300, 0, 200}, false, {}, {}},
      {34, 0, false, {120, 450, 0}, true, {140, 450, -334}, {-140, 450, 334}},
      {196, 0, false, {120, 450, 0}, true, {140, 450, -334}, {-140, 450, 334}},
      {101, 0, false, {120, 450, 200}, true, {140, 450, -334}, {-140, 450, 334}},
      {105, 0, false, {160, 450, 160}, false, {}, {}},
      {61, 0, false, {125, 0, 125}, false, {}, {}},
      {60, 0, false, {125, 0, -125}, false, {}, {}},
      {36, 0, false, {120, 450, 500}, true, {140, 81, -334}, {-140, 375, 334}},
      {190, 0, false, {120, 450, 500}, true, {140, 81, -334}, {-140, 375, 334}},
      {64, 0, false, {480, 0, 0}, true, {200, 0, -668}, {-200, 0, 668}},
      {85, 0, false, {480, 0, 0}, true, {200, 0, -668}, {-200, 0, 668}},
      {48, 0, false, {-200, 0, 0}, true, {120, 130, -334}, {-140, 0, 334}},
      {44, 0, false, {-200, 0, 0}, true, {120, 130, -334}, {-140, 0, 334}},
      {40, 0, false, {200, 0, 0}, true, {140, 0, -334}, {-120, 123, 334}},
      {52, 0, false, {-300, 0, -200}, false, {}, {}},
      {117, 0, false, {0, 450, 0}, true, {392, 0, -846}, {632, 0, -846}},
      {121, 0, false, {0, 450, 0}, true, {-72, -1, -334}, {168, -1, -334}},
      {111, 0, false, {0, 0, 180}, true, {72, -1, -334}, {-168, -1, -334}},
      {111, 0, true, {0, 0, 180}, true, {120, -1, -334}, {360, -1, -334}},
      {109, 0, false, {400, 0, 0}, true, {400, 0, -334}, {400, 0, -334}},
      {109, 0, true, {-400, 0, 0}, true, {-400, 0, -334}, {-400, 0, -334}},
      {115, 0, false, {200, 0, 0}, true, {200, 0, -334}, {-200, 0, 334}},
      {83, 0, false, {115, 180, 0}, true, {200, 0, -334}, {-200, 0, 334}},
  };
  for (const pointrow& r : rows) {
    SCOPED_TRACE(testing::Message() << r.code << " lane " << r.lane << (r.backwards ? " backwards" : ""));
    uint16_t list = listof(r.code, r.lane, r.backwards);
    EXPECT_TRUE(same(pt::listpoint(list, pt::checkpointoffset), r.checkpoint));
    // Bends such as 6 and 10 store no sign points, so their rows leave both empty and end after
    // the checkpoint.
    if (!r.signs) continue;
    EXPECT_TRUE(same(pt::listpoint(list, pt::signatob), r.atob));
    EXPECT_TRUE(same(pt::listpoint(list, pt::signbtoa), r.btoa));
  }
}

// A road piece on sloping terrain is replaced by a form of its own, and 0 means that the pair has
// none.
TEST(PieceTable, SlopeForms) {
  struct slope {
    uint8_t terrain, tile, form;
  };
  // Forms come in groups of four, one for each terrain from 7 to 10: 182 to 185 paved, 186 to 189
  // dirt, 190 to 193 icy and 194 to 197 for the ramps. Dirt road 15 on terrain 8 is therefore 186
  // + 1 = 187. Three different ramps, 39, 59 and 98, share form 194 on terrain 7. The last lines
  // give 0: a road lying across the slope (5 on 7, 4 on 8), a corner, a terrain outside 7 to 10,
  // and the pair of 10 and 96.
  const slope cases[] = {
      {7, 4, 182},  {7, 14, 186}, {7, 24, 190}, {7, 39, 194}, {7, 59, 194}, {7, 98, 194},
      {8, 5, 183},  {8, 15, 187}, {8, 25, 191}, {8, 36, 195}, {8, 56, 195}, {8, 95, 195},
      {9, 4, 184},  {9, 14, 188}, {9, 24, 192}, {9, 38, 196}, {9, 58, 196}, {9, 97, 196},
      {10, 5, 185}, {10, 15, 189}, {10, 25, 193}, {10, 37, 197}, {10, 57, 197},
      {10, 96, 0},  {7, 5, 0},    {8, 4, 0},    {9, 6, 0},    {11, 4, 0},   {6, 4, 0}, {7, 253, 0},
  };
  // The casts make the message print numbers; a uint8_t would be streamed as a character.
  for (const slope& s : cases) EXPECT_EQ(pt::slopeelement(s.terrain, s.tile), s.form) << int(s.terrain) << " " << int(s.tile);
}

// Pins fields to fixed byte positions by writing distinct values and reading the record back as
// raw bytes. Inserting, resizing or reordering a field ahead of one of these moves it and fails
// here. The expected bytes are little-endian, low byte first.
TEST(RecordLayouts, FieldsStandAtTheirBytes) {
  race::simstate s;
  // Clearing all the bytes first keeps leftover memory from matching an expected value by chance.
  std::memset(&s, 0, sizeof s);
  s.stats.tick = 0x1234;
  s.player.flags = 0x55;
  s.opponent.x = 0x01020304;
  s.randomstate[0] = 0x77;
  s.reserved = 0x99;
  const uint8_t* raw = reinterpret_cast<const uint8_t*>(&s);
  EXPECT_EQ(raw[320], 0x34);
  EXPECT_EQ(raw[321], 0x12);
  // The player's record starts at 338 and its flags are at 207 within it, which is byte 545. The
  // opponent's record follows at 546, so a car takes 208 bytes.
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
  // The last of nine 16-bit matrix entries is at byte 32, so the matrix begins at 32 - 8 * 2 = 16.
  EXPECT_EQ(praw[32] | praw[33] << 8, 16384);

  // Lane 109 is used because it has a second waypoint list, so the last check compares a number
  // other than 0. This is a copy, and the bytes below are read from it.
  pt::lanerecord l = pt::lanes(pt::piece(109))[0];
  const uint8_t* lraw = reinterpret_cast<const uint8_t*>(&l);
  EXPECT_EQ(lraw[0], 1);                                 // count
  EXPECT_EQ(lraw[3], 5);                                 // level A: the water road
  EXPECT_EQ(lraw[10] | lraw[11] << 8, l.altwaypointlist);
}

}  // namespace
