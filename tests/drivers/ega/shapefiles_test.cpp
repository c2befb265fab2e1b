// Shape files in the EGA build: the order of the forms, the four-plane forms
// as they are, the 256-colour forms converted through the colour map, the
// packed loading, and bad files refused.
#include "engine/resources.h"
#include "engine/shapefiles.h"
#include "tests/drivers/ega/fixture.h"
#include "tests/support/gamefolder.h"
#include "tests/support/storedpack.h"

namespace egatest {
namespace {

namespace sf = engine::shapefiles;
using testsupport::storedpack;

class EgaFiles : public filestest::GameFolder {
 protected:
  EgaFiles() {
    coretest::queuekey();  // an unexpected fatal error fails the test instead of waiting
    ega::select();
    ega::initvideo();
  }
  ~EgaFiles() override { driver::current = nullptr; }

  static driver::shape header(farptr bundle, const char* key) {
    driver::shape s;
    pc::read(engine::resources::locateshape(bundle, key), &s, sizeof s);
    return s;
  }
  static bytes shapedata(farptr bundle, const char* key, uint32_t n) {
    bytes b(n);
    pc::read(engine::resources::locateshape(bundle, key) + driver::shapeheader, b.data(), n);
    return b;
  }
};

entry planar(const std::string& name, uint16_t w, uint16_t h, std::array<uint8_t, 4> planes, const bytes& data) {
  return {name, driver::shape{w, h, 0, 0, 0, 0, {planes[0], planes[1], planes[2], planes[3]}}, data};
}
entry chunky(const std::string& name, uint16_t w, const bytes& pixels) {
  return {name, driver::shape{w, static_cast<uint16_t>(pixels.size() / w), 0, 0, 0, 0, {}}, pixels};
}
entry colourmap(const std::vector<std::pair<uint8_t, uint8_t>>& entries) {
  bytes map(256, 0);
  for (auto [index, value] : entries) map[index] = value;
  return {"!eg0", driver::shape{256, 1, 0, 0, 0, 0, {}}, map};
}

TEST_F(EgaFiles, TheFourPlaneFormsComeFirstAndTheCacheBeforeTheDisk) {
  bytes four = counting(8);
  put("pic.XVS", storedpack(bundlebytes({chunky("abcd", 8, bytes(8, 3))})));
  farptr b = sf::loadshapefile("pic");  // only the 256-colour form: converted
  EXPECT_EQ(header(b, "abcd").width, 1);
  EXPECT_EQ(shapedata(b, "abcd", 4), (bytes{0xFF, 0xFF, 0x00, 0x00}));
  engine::memory::releasememory(b);
  put("pic.PES", storedpack(bundlebytes({planar("abcd", 2, 1, {1, 2, 4, 8}, four)})));
  b = sf::loadshapefile("pic");  // the converted block, cached as pic.XVS, comes first
  EXPECT_EQ(header(b, "abcd").width, 1);
  engine::memory::freememory(b);
  b = sf::loadshapefile("pic");  // from the disk now: .PES before .XVS
  EXPECT_EQ(header(b, "abcd").width, 2);
  EXPECT_EQ(shapedata(b, "abcd", 8), four);
  engine::memory::releasememory(b);
  EXPECT_EQ(header(sf::loadshapefile("pic.PES"), "abcd").width, 2);  // a cached name with its extension
  EXPECT_TRUE(sf::loadshapefilequiet("none").isnull());
  EXPECT_FATAL(sf::loadshapefile("none"), "none.VSH");
}

TEST_F(EgaFiles, PackedFourPlaneBlocksStoredByColumnsAreTurnedIntoRows) {
  // Block 1 (plane 1) by columns: rows 81 18 / FF 00 stored as 81 FF 18 00.
  entry e = planar("flip", 2, 2, {0x01, 0x02, 0x20, 0x00}, {0x81, 0x18, 0xFF, 0x00, 0x81, 0xFF, 0x18, 0x00});
  put("cols.PES", storedpack(bundlebytes({e})));
  farptr b = sf::loadshapefile("cols");
  EXPECT_EQ(shapedata(b, "flip", 8), (bytes{0x81, 0x18, 0xFF, 0x00, 0x81, 0x18, 0xFF, 0x00}));
  put("cols.ESH", bundlebytes({e}));  // the plain form is used as it is
  EXPECT_EQ(shapedata(sf::loadshapefile("cols.ESH"), "flip", 8), e.data);
}

TEST_F(EgaFiles, TwoHundredFiftySixColourShapesConvertThroughTheColourMap) {
  bytes pixels(40, 7);  // 20 x 2 of index 7: colours 4 and 12 by turns
  pixels[1] = 1;
  put("conv.VSH", bundlebytes({colourmap({{7, 0x4C}, {1, 0x11}}), chunky("dith", 20, pixels)}));
  farptr b = sf::loadshapefile("conv");
  driver::shape s = header(b, "dith");
  EXPECT_EQ(s.width, 3);
  EXPECT_EQ((std::array<uint8_t, 4>{s.planes[0], s.planes[1], s.planes[2], s.planes[3]}),
            (std::array<uint8_t, 4>{1, 2, 4, 8}));
  bytes data = shapedata(b, "dith", 4 * 6);
  // Plane 2 (colour 4 in both) set wherever index 7 is; plane 3 (12) on odd
  // places only; plane 0 only at the index-1 pixel. The 4 pixels past x = 19
  // are 0 in every plane.
  EXPECT_EQ(bytes(data.begin() + 12, data.begin() + 18), (bytes{0xBF, 0xFF, 0xF0, 0xFF, 0xFF, 0xF0}));
  EXPECT_EQ(bytes(data.begin() + 18, data.begin() + 24), (bytes{0x15, 0x55, 0x50, 0xAA, 0xAA, 0xA0}));
  EXPECT_EQ(bytes(data.begin(), data.begin() + 6), (bytes{0x40, 0, 0, 0, 0, 0}));
  EXPECT_EQ(ega::dithered(7, false), 4);  // the map is in force for the keyed blits
}

TEST_F(EgaFiles, TheConvertedSizeHoldsWhatTheConverterWrites) {
  put("size.VSH", bundlebytes({chunky("size", 20, bytes(200, 1))}));
  farptr loaded = engine::memory::reservebytes("RAW", 400);
  bytes file = bundlebytes({chunky("size", 20, bytes(200, 1))});
  pc::write(loaded, file.data(), static_cast<uint32_t>(file.size()));
  EXPECT_EQ(ega::convertedsize(loaded), 11);  // 8 + 16 + 16 + 4 * 3 * 10 + 16 = 176 bytes
  farptr b = sf::loadshapefile("size");
  EXPECT_EQ(pc::peek32(b), 6u + 8 + 16 + 4 * 3 * 10);
}

TEST_F(EgaFiles, LoadcolourmapTakesTheMapOfTheGivenNumber) {
  entry map1 = colourmap({{9, 0x3A}});
  map1.name = "!eg1";
  put("maps.ESH", bundlebytes({colourmap({{9, 0x21}}), map1}));
  farptr b = sf::loadshapefile("maps");
  ega::loadcolourmap(b, '1');
  EXPECT_EQ(ega::dithered(9, false), 3);
  EXPECT_EQ(ega::dithered(9, true), 10);
  EXPECT_FATAL(ega::loadcolourmap(b, '2'), "locateshape - !eg2 SHAPE NOT FOUND");
}

TEST_F(EgaFiles, PackedLoadingPacksTheBlocksAndComesBackFromTheCache) {
  bytes data = counting(4 * 30);
  for (size_t i = 0; i < 30; ++i) data[i] = 0x55;
  put("pk.ESH", bundlebytes({planar("pack", 3, 10, {1, 2, 4, 8}, data)}));
  farptr packed = sf::loadpackedshapefile("pk");
  farptr s = engine::resources::locateshape(packed, "pack");
  EXPECT_EQ(pc::peek8(s + 16), 30);  // block 0: one run of 30
  EXPECT_EQ(pc::peek8(s + 17), 0x55);
  EXPECT_EQ(pc::peek8(s + 18), 0);
  engine::memory::releasememory(packed);
  std::filesystem::remove(folder / "pk.ESH");
  EXPECT_FALSE(sf::loadpackedshapesquiet("pk").isnull());
}

TEST_F(EgaFiles, BadFourPlaneFilesAreRefusedAtLoad) {
  // Two blocks of 32 bytes with 15 bytes of filler after each.
  entry good = planar("good", 4, 8, {0x01, 0x02, 0x00, 0xF0}, counting(2 * (32 + 15)));
  entry nofiller = good;
  nofiller.data.resize(2 * 32);  // the second block, after the filler, ends past the file
  entry tall = planar("tall", 40, 210, {0x0F, 0x00, 0x10, 0x00}, counting(8400));  // by columns, past the work block
  put("ok.PES", storedpack(bundlebytes({good})));
  EXPECT_FALSE(sf::loadshapefilequiet("ok.PES").isnull());
  const struct {
    const char* file;
    bytes contents;
  } cases[] = {{"short.ESH", bundlebytes({nofiller})}, {"short.PES", storedpack(bundlebytes({nofiller}))},
               {"tall.PES", storedpack(bundlebytes({tall}))}, {"junk.ESH", bytes(5, 0xFF)}};
  for (const auto& c : cases) {
    put(c.file, c.contents);
    EXPECT_TRUE(sf::loadshapefilequiet(c.file).isnull()) << c.file;
  }
  EXPECT_FATAL(sf::loadshapefile("short.ESH"), "loadshapes - short.ESH BAD SHAPE FILE");
}

}  // namespace
}  // namespace egatest
