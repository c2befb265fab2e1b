// CGA shape files: the build's list of forms, its own forms used as they
// are, 256-colour and four-plane shapes dithered into 2 x 2 cells by the
// parity of the stored row, and files that are refused.
#include <filesystem>

#include "drivers/cga/cga.h"
#include "engine/memory.h"
#include "engine/resources.h"
#include "engine/shapefiles.h"
#include "tests/drivers/cga/cga.h"
#include "tests/support/shapebundle.h"
#include "tests/support/storedpack.h"

namespace cgatest {
namespace {

namespace sf = engine::shapefiles;
using testsupport::bundlebytes;
using testsupport::shapeentry;
using testsupport::storedpack;

// A colour map whose value 1 gives the cell 3, 2 / 1, 0 (E4h) and value 2
// the cell 0, 1 / 2, 3 (1Bh); every other value colour 0.
shapeentry cellmap(char which = '0') {
  bytes map(256, 0);
  map[1] = 0xE4;
  map[2] = 0x1B;
  return {std::string("!cg") + which, driver::shape{256, 1, 0, 0, 0, 0, {}}, map};
}

shapeentry chunky(const std::string& name, uint16_t w, uint16_t h, const bytes& pixels, int16_t posy = 0) {
  return {name, driver::shape{w, h, 2, 1, 12, posy, {}}, pixels};
}

class Files : public Cga {
 protected:
  static bytes data(farptr bundle, const char* key) { return shapedata(bundle, key); }
  static driver::shape header(farptr bundle, const char* key) {
    driver::shape s;
    pc::read(engine::resources::locateshape(bundle, key), &s, sizeof s);
    return s;
  }
};

TEST_F(Files, ChunkyShapesTakeTheirFirstRowsCellsFromTheStoredRowsParity) {
  const bytes pixels = {1, 1, 1, 1, 2, 2, 2, 2, 1, 1, 1, 1, 2, 2, 2, 2};
  put("even.VSH", bundlebytes({cellmap(), chunky("pict", 8, 2, pixels, 10)}));
  put("odd.VSH", bundlebytes({cellmap(), chunky("pict", 8, 2, pixels, 11)}));
  farptr even = sf::loadshapefile("even");
  EXPECT_EQ(data(even, "pict"), (bytes{0xEE, 0x11, 0x44, 0xBB}));
  driver::shape h = header(even, "pict");
  EXPECT_EQ(h.width, 2);
  EXPECT_EQ(h.height, 2);
  EXPECT_EQ(h.hotx, 2);
  EXPECT_EQ(h.posx, 12);
  farptr odd = sf::loadshapefile("odd");
  EXPECT_EQ(data(odd, "pict"), (bytes{0x44, 0xBB, 0xEE, 0x11}));
}

TEST_F(Files, ABundleWithoutAMapTakesTheLastMapSet) {
  put("first.VSH", bundlebytes({cellmap(), chunky("pict", 4, 1, {1, 2, 1, 2})}));
  put("second.XVS", storedpack(bundlebytes({chunky("pict", 4, 1, {2, 1, 2, 1})})));
  sf::loadshapefile("first");
  EXPECT_EQ(data(sf::loadshapefile("second"), "pict"), (bytes{0x22}));  // 0, 2, 0, 2
}

// Colour c of a four-plane shape: every bit of its planes set where block k
// feeds them, the all-ones planes from the high nibble of byte 13.
TEST_F(Files, PlanarShapesAlternateTheirCellsRows) {
  bytes map(256, 0);
  map[5] = 0xE4;
  map[7] = 0xFF;
  shapeentry solid{"soli", driver::shape{1, 2, 0, 0, 0, 0, {0x00, 0x50, 0, 0}}, {}};
  shapeentry fed{"feed", driver::shape{1, 1, 0, 0, 0, 1, {0x02, 0x50, 0, 0}}, {0xF0}};
  put("pics.ESH", bundlebytes({{"!cg0", driver::shape{256, 1, 0, 0, 0, 0, {}}, map}, solid, fed}));
  farptr b = sf::loadshapefile("pics");
  EXPECT_EQ(header(b, "soli").width, 2);
  EXPECT_EQ(data(b, "soli"), (bytes{0xEE, 0xEE, 0x44, 0x44}));  // 3, 2 then 1, 0
  // Pixels 0 to 3 colour 7 (planes 0, 1, 2), 4 to 7 colour 5; stored on an odd row.
  EXPECT_EQ(data(b, "feed"), (bytes{0xFF, 0x44}));
}

TEST_F(Files, APlanarShapeOfEightThousandBytesAPlaneFitsExactly) {
  bytes plane(8000);
  for (size_t i = 0; i < plane.size(); ++i) plane[i] = static_cast<uint8_t>(i * 29);
  bytes map(256, 0);
  map[1] = 0xFF;
  put("big.PES", storedpack(bundlebytes({{"!cg0", driver::shape{256, 1, 0, 0, 0, 0, {}}, map},
                                          {"big ", driver::shape{40, 200, 0, 0, 0, 0, {0x01, 0, 0, 0}}, plane}})));
  farptr b = sf::loadshapefile("big");
  // (16 + 8 x 2 + (16 + 2 x 256) + (16 + 2 x 8000) + 16) / 16: the map is an entry too.
  EXPECT_EQ(engine::memory::blocksize(b), 1037);
  bytes got = data(b, "big ");
  ASSERT_EQ(got.size(), 16000u);
  // The last plane byte's eight pixels: colour 1 where its bits are set.
  uint8_t last = plane.back();
  auto wide = [](uint8_t bits) {
    uint8_t b = 0;
    for (int i = 0; i < 4; ++i)
      if (bits & (0x08 >> i)) b |= static_cast<uint8_t>(3 << (6 - 2 * i));
    return b;
  };
  EXPECT_EQ(got[15998], wide(last >> 4));
  EXPECT_EQ(got[15999], wide(last & 15));
}

TEST_F(Files, TheListTakesTheBuildsOwnFormFirstInAnyCase) {
  put("x.CSH", bundlebytes({{"pict", driver::shape{1, 1, 0, 0, 0, 0, {}}, {0x9C}}}));
  put("x.VSH", bundlebytes({cellmap(), chunky("pict", 4, 1, {1, 1, 1, 1})}));
  EXPECT_EQ(data(sf::loadshapefile("x"), "pict"), (bytes{0x9C}));
  put("y.csh", bundlebytes({{"pict", driver::shape{1, 1, 0, 0, 0, 0, {}}, {0x3A}}}));
  EXPECT_EQ(data(sf::loadshapefile("y.csh"), "pict"), (bytes{0x3A}));
  put("z.VSH", bundlebytes({cellmap(), chunky("pict", 4, 1, {1, 1, 1, 1})}));
  EXPECT_EQ(data(sf::loadshapefile("z"), "pict"), (bytes{0xEE}));
}

// The packed form of the build's own shapes is stored by columns.
TEST_F(Files, ThePackedOwnFormIsPutBackIntoRows) {
  driver::shape h{2, 3, 0, 0, 0, 0, {0, 0, 0x10, 0}};  // layout 1: column by column
  put("cols.PCS", storedpack(bundlebytes({{"pict", h, {1, 2, 3, 4, 5, 6}}})));
  EXPECT_EQ(data(sf::loadshapefile("cols"), "pict"), (bytes{1, 4, 2, 5, 3, 6}));
}

TEST_F(Files, PackedInMemoryTheShapesDrawAsUnpacked) {
  bytes pixels;
  for (int i = 0; i < 16 * 6; ++i) pixels.push_back(static_cast<uint8_t>(1 + (i / 5) % 2));
  put("pics.VSH", bundlebytes({cellmap(), chunky("pict", 16, 6, pixels)}));
  farptr plain = sf::loadshapefile("pics");
  scribble();
  driver::current->putshapexy(engine::resources::locateshape(plain, "pict"), 40, 17);
  image want = capture();
  engine::memory::freememory(plain);
  scribble();
  farptr packedbundle = sf::loadpackedshapefile("pics");
  driver::current->putpackedxy(engine::resources::locateshape(packedbundle, "pict"), 40, 17);
  EXPECT_EQ(capture(), want);
}

TEST_F(Files, ShapesReachingPastTheFileAreRefused) {
  bytes file = bundlebytes({chunky("pict", 8, 4, bytes(32, 1))});
  file.resize(file.size() - 20);
  put("cut.VSH", file);
  put("cut.CSH", bundlebytes({{"pict", driver::shape{8, 4, 0, 0, 0, 0, {}}, {}}}));
  EXPECT_TRUE(sf::loadshapefilequiet("cut.VSH").isnull());
  EXPECT_TRUE(sf::loadshapefilequiet("cut").isnull());
  EXPECT_FATAL(sf::loadshapefile("cut"), "loadshapes - cut.CSH BAD SHAPE FILE");
}

TEST_F(Files, LoadcolourmapReadsTheNamedMapAndEndsWhenItIsMissing) {
  put("maps.VSH", bundlebytes({cellmap('1'), chunky("pict", 4, 1, {0, 0, 0, 0})}));
  farptr b = sf::loadchunkyshapefile("maps");  // keyed pictures and their maps come one byte a pixel
  sf::loadcolourmap(b, '1');
  EXPECT_EQ(cga::colourmaptable(0, 1), 0xFF);  // value 1's even-row even-column colour 3
  EXPECT_EQ(cga::colourmaptable(3, 1), 0x00);
  EXPECT_EQ(cga::colourmaptable(1, 2), 0x55);
  EXPECT_FATAL(sf::loadcolourmap(b, '2'), "locateshape - !cg2 SHAPE NOT FOUND");
}

}  // namespace
}  // namespace cgatest
