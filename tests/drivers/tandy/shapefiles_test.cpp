// Tandy shape files: the build's list of forms, its own forms used as they
// are, 256-colour shapes in a checkerboard of their map byte's two colours
// by the stored row's phase, four-plane shapes bit by bit, bad files refused.
#include "drivers/tandy/tandy.h"
#include "engine/memory.h"
#include "engine/resources.h"
#include "engine/shapefiles.h"
#include "tests/drivers/tandy/tandy.h"
#include "tests/support/shapebundle.h"
#include "tests/support/storedpack.h"

namespace tandytest {
namespace {

namespace sf = engine::shapefiles;
using testsupport::bundlebytes;
using testsupport::shapeentry;
using testsupport::storedpack;

// Values 1 and 2 map to 12h and 34h; the rest to colour 0.
shapeentry pairmap() {
  bytes map(256, 0);
  map[1] = 0x12;
  map[2] = 0x34;
  // The map travels in the bundle as a shape of 256 by 1, one byte for each colour value.
  return {"!eg0", driver::shape{256, 1, 0, 0, 0, 0, {}}, map};
}

// The stored row is a parameter because its lowest bit decides the phase of the conversion.
shapeentry chunky(const std::string& name, uint16_t w, uint16_t h, const bytes& pixels, int16_t posy = 0) {
  return {name, driver::shape{w, h, 3, 1, 8, posy, {}}, pixels};
}

class Files : public Tandy {
 protected:
  static bytes data(farptr bundle, const char* key) { return shapedata(bundle, key); }
  // The width is the first word of the shape's header, and after loading it counts bytes of two
  // pixels each.
  static uint16_t widthof(farptr bundle, const char* key) { return pc::peek16(engine::resources::locateshape(bundle, key)); }
};

TEST_F(Files, PairsOfPixelsTakeTheirMapBytesNibblesByThePhase) {
  put("even.VSH", bundlebytes({pairmap(), chunky("pict", 4, 2, {1, 2, 2, 1, 1, 2, 2, 1}, 6)}));
  put("odd.XVS", storedpack(bundlebytes({pairmap(), chunky("pict", 4, 2, {1, 2, 2, 1, 1, 2, 2, 1}, 7)})));
  farptr even = sf::loadshapefile("even");
  EXPECT_EQ(widthof(even, "pict"), 2);
  // Row 0 has phase 0 and takes high, low, high, low: values 1, 2, 2, 1 give 1, 4, 3, 2. Row 1 has
  // phase 1 and takes low first: 2, 3, 4, 1. A stored row of 7 swaps the two rows' phases.
  EXPECT_EQ(data(even, "pict"), (bytes{0x14, 0x32, 0x23, 0x41}));
  EXPECT_EQ(data(sf::loadshapefile("odd"), "pict"), (bytes{0x23, 0x41, 0x14, 0x32}));
}

TEST_F(Files, AnUnpairedLastPixelIsLeftOutAndRowsStayAligned) {
  put("three.VSH", bundlebytes({pairmap(), chunky("pict", 3, 2, {1, 2, 1, 2, 1, 2})}));
  farptr b = sf::loadshapefile("three");
  // Three pixels make one whole byte. The source must still advance by three pixels a row, or row
  // 1 would begin with the pixel left over from row 0.
  EXPECT_EQ(widthof(b, "pict"), 1);
  EXPECT_EQ(data(b, "pict"), (bytes{0x14, 0x41}));  // row 1 starts with its own first pixel, 2
}

TEST_F(Files, PlanarShapesBecomeNibblesBitByBit) {
  // Block 0 feeds plane bit 1, plane bit 2 is set everywhere: colours 4 and 6.
  shapeentry planar{"plan", driver::shape{2, 1, 0, 0, 0, 0, {0x02, 0x40, 0, 0}}, {0xA5, 0x0F}};
  put("pics.ESH", bundlebytes({planar}));
  put("more.XES", storedpack(bundlebytes({planar})));
  for (const char* name : {"pics", "more"}) {
    SCOPED_TRACE(name);
    farptr b = sf::loadshapefile(name);
    EXPECT_EQ(widthof(b, "plan"), 8);
    // Each bit becomes one nibble, 6 where block 0 has a 1 and 4 where it has a 0. A5h is
    // 10100101, giving 64 64 46 46, and 0Fh gives 44 44 66 66; two bytes of a plane thus become
    // eight.
    EXPECT_EQ(data(b, "plan"), (bytes{0x64, 0x64, 0x46, 0x46, 0x44, 0x44, 0x66, 0x66}));
  }
}

TEST_F(Files, TheListTakesTheBuildsOwnFormFirstInAnyCase) {
  put("x.TSH", bundlebytes({{"pict", driver::shape{1, 1, 0, 0, 0, 0, {}}, {0x9C}}}));
  put("x.VSH", bundlebytes({pairmap(), chunky("pict", 2, 1, {1, 1})}));
  // Both forms exist under the name x; the loader must stop at the .TSH and not convert the .VSH.
  EXPECT_EQ(data(sf::loadshapefile("x"), "pict"), (bytes{0x9C}));
  put("y.tsh", bundlebytes({{"pict", driver::shape{1, 1, 0, 0, 0, 0, {}}, {0x3A}}}));
  EXPECT_EQ(data(sf::loadshapefile("y.tsh"), "pict"), (bytes{0x3A}));
  driver::shape columns{2, 3, 0, 0, 0, 0, {0, 0, 0x10, 0}};  // layout 1: column by column
  put("cols.PTS", storedpack(bundlebytes({{"pict", columns, {1, 2, 3, 4, 5, 6}}})));
  // The file holds the column 1, 2, 3 and then 4, 5, 6; loading turns them into rows of two.
  EXPECT_EQ(data(sf::loadshapefile("cols"), "pict"), (bytes{1, 4, 2, 5, 3, 6}));
}

TEST_F(Files, SetcolourmapSplitsEveryMapByteIntoFourTables) {
  bytes map(256, 0);
  map[9] = 0x4C;
  farptr m = engine::memory::reservebytes("MAP", 256);
  pc::write(m, map.data(), 256);
  driver::current->setcolourmap(m);
  // Tables 0 and 1 together make a phase-0 byte, 4Ch, with the high nibble's colour on the left.
  // Tables 2 and 3 make the phase-1 byte, C4h, with the two colours exchanged.
  EXPECT_EQ(tandy::dithertable(0, 9), 0x40);
  EXPECT_EQ(tandy::dithertable(1, 9), 0x0C);
  EXPECT_EQ(tandy::dithertable(2, 9), 0xC0);
  EXPECT_EQ(tandy::dithertable(3, 9), 0x04);
  put("maps.VSH", bundlebytes({{"!eg1", driver::shape{256, 1, 0, 0, 0, 0, {}}, bytes(256, 0x77)}}));
  // The digit picks the map named !eg1, which must replace the tables set from memory above.
  sf::loadcolourmap(sf::loadchunkyshapefile("maps"), '1');
  EXPECT_EQ(tandy::dithertable(3, 9), 0x07);
}

TEST_F(Files, ShapesReachingPastTheFileAreRefused) {
  // The headers claim 8 by 4 while no pixel data follows. The quiet loader answers with null, and
  // the plain one ends the program naming the file it found.
  put("cut.TSH", bundlebytes({{"pict", driver::shape{8, 4, 0, 0, 0, 0, {}}, {}}}));
  put("cut.ESH", bundlebytes({{"plan", driver::shape{8, 4, 0, 0, 0, 0, {0x01, 0, 0, 0}}, {}}}));
  EXPECT_TRUE(sf::loadshapefilequiet("cut.ESH").isnull());
  EXPECT_TRUE(sf::loadshapefilequiet("cut").isnull());
  EXPECT_FATAL(sf::loadshapefile("cut"), "loadshapes - cut.TSH BAD SHAPE FILE");
}

}  // namespace
}  // namespace tandytest
