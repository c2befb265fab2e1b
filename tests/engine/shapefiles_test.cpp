// Shape files through the generic loader and the MCGA build's hooks.
#include "tests/support/mcgafixture.h"

#include "engine/resources.h"
#include "engine/shapeconv.h"
#include "engine/shapefiles.h"
#include "platform/video.h"
#include "tests/support/gamefolder.h"
#include "tests/support/storedpack.h"

namespace mcgatest {
namespace {

namespace sf = engine::shapefiles;

using testsupport::storedpack;

class ShapeFiles : public filestest::GameFolder {
 protected:
  ShapeFiles() {
    coretest::queuekey();  // an unexpected fatal error fails the test instead of waiting
    mcga::select();
    mcga::initvideo();
  }
  // A test may point driver::current at a table on its own stack, as the convertbundle test does
  // with fake. Clearing it here keeps that pointer from dangling into the next test.
  ~ShapeFiles() override { driver::current = nullptr; }
  // Reads a shape's pixels back as width times height bytes, both taken from the first two words
  // of its header, starting after the 16 header bytes. The key must exist, because the lookup's
  // answer is used unchecked.
  static bytes shapedata(farptr bundle, const char* key) {
    farptr s = engine::resources::locateshape(bundle, key);
    uint32_t n = static_cast<uint32_t>(pc::peek16(s)) * pc::peek16(s + 2);
    bytes b(n);
    pc::read(s + 16, b.data(), n);
    return b;
  }
};

TEST_F(ShapeFiles, TheGenericListFindsEachFormAndTheCache) {
  bytes rows = counting(12);
  put("pics.VSH", bundlebytes({shapeentry("abcd", 3, rows)}));
  farptr b = sf::loadchunkyshapefile("pics");
  ASSERT_FALSE(b.isnull());
  EXPECT_EQ(shapedata(b, "abcd"), rows);
  // A released block stays in the cache, so once the file is deleted the quiet load below can only
  // be served from memory.
  engine::memory::releasememory(b);
  std::filesystem::remove(folder / "pics.VSH");
  EXPECT_FALSE(sf::loadchunkyshapefilequiet("pics").isnull());  // from the cache
  EXPECT_TRUE(sf::loadchunkyshapefilequiet("other").isnull());
  put("more.XVS", storedpack(bundlebytes({shapeentry("xx", 4, rows)})));
  // The same key as in the packed file but with all pixels zero, so the pixels show which of the
  // two files was read.
  put("more.VSH", bundlebytes({shapeentry("xx", 4, bytes(12, 0))}));
  EXPECT_EQ(shapedata(sf::loadchunkyshapefile("more"), "xx"), rows);  // ".XVS" comes first
  // A name that already has an extension is loaded as given, without going through the list of
  // forms.
  EXPECT_EQ(shapedata(sf::loadchunkyshapefile("more.VSH"), "xx"), bytes(12, 0));
}

TEST_F(ShapeFiles, PackedFilesByLayoutAreReorderedIntoRows) {
  // 3 x 4 with layout 2: column a holds rows 0 2 1 3, and so on.
  bytes stored = {0xA0, 0xA2, 0xA1, 0xA3, 0xB0, 0xB2, 0xB1, 0xB3, 0xC0, 0xC2, 0xC1, 0xC3};
  entry e = shapeentry("lay2", 3, stored);
  // The high nibble of planes[2] is the storage layout, here 2. Pixel x 1, y 1 then lies at 1 * 4
  // + 2 = 6, because row 1 comes third in each column: stored[6] is 0xB1, the fifth byte of the
  // expected rows.
  e.header.planes[2] = 0x20;
  entry kept = shapeentry("keep", 3, stored);
  kept.header.planes[2] = 0x20;
  // This bit in planes[3] makes the loader keep the stored order even though a layout is given.
  kept.header.planes[3] = 0x10;
  put("lay.PVS", storedpack(bundlebytes({e, kept})));
  farptr b = sf::loadchunkyshapefile("lay");
  EXPECT_EQ(shapedata(b, "lay2"), (bytes{0xA0, 0xB0, 0xC0, 0xA1, 0xB1, 0xC1, 0xA2, 0xB2, 0xC2, 0xA3, 0xB3, 0xC3}));
  EXPECT_EQ(shapedata(b, "keep"), stored);
}

// The arguments are layout, width, height, x and y, and the result is the index of that pixel
// among the stored bytes.
TEST(Layouts, StoredOffsetsOfEachLayout) {
  using engine::shapeconv::storedoffset;
  // Layout 3, odd height 5: three even rows a column, then two odd rows.
  EXPECT_EQ(storedoffset(3, 2, 5, 1, 4), 1u * 3 + 2);
  // Odd rows lie behind the even rows of both columns: 3 * 2 even bytes, then column 0's two odd
  // rows, then row 3 as the second odd row of column 1, which gives 6 + 2 + 1 = 9.
  EXPECT_EQ(storedoffset(3, 2, 5, 1, 3), 2u * 3 + 1 * 2 + 1);
  // Layout 1 goes column by column, so x is multiplied by the height. Layout 0 below is plain
  // rows, so y is multiplied by the width.
  EXPECT_EQ(storedoffset(1, 4, 3, 2, 1), 2u * 3 + 1);
  EXPECT_EQ(storedoffset(0, 4, 3, 2, 1), 1u * 4 + 2);
}

TEST_F(ShapeFiles, FourPlaneFilesBecomeOneBytePerPixel) {
  // One byte of each of four planes: pixel k has bit k of each plane.
  entry e{"plan", driver::shape{1, 1, 0, 0, 0, 0, {0x01, 0x02, 0x04, 0x08}}, {0xF0, 0xCC, 0xAA, 0x0F}};
  // Only one plane is stored. Its colour 2 goes to the bits set in 0x81, the first and last pixel.
  // The high nibble 8 of planes[1] is added to every pixel without stored data, so the ends become
  // 2 | 8 = 0xA.
  entry ones{"ones", driver::shape{1, 1, 0, 0, 0, 0, {0x02, 0x80, 0x00, 0x00}}, {0x81}};
  put("four.ESH", bundlebytes({e, ones}));
  farptr b = sf::loadchunkyshapefile("four");
  // The stored width counts bytes of eight pixels; after loading it counts pixels.
  EXPECT_EQ(pc::peek16(engine::resources::locateshape(b, "plan")), 8);
  // Bit 7 is the leftmost pixel. Pixel 5 takes bit 2 of each plane, which is set in 0xCC and 0x0F
  // only, so it becomes 2 | 8.
  EXPECT_EQ(shapedata(b, "plan"), (bytes{0x1 | 0x2 | 0x4, 0x1 | 0x2, 0x1 | 0x4, 0x1, 0x8 | 0x2 | 0x4, 0x8 | 0x2, 0x8 | 0x4, 0x8}));
  EXPECT_EQ(shapedata(b, "ones"), (bytes{0xA, 8, 8, 8, 8, 8, 8, 0xA}));
}

TEST_F(ShapeFiles, PackedFourPlaneFilesAreUnflippedAndTheMgaMapStays) {
  bytes map = counting(16, 1, 0);
  // The map leaves every colour as it is except colour 1, so a 200 in the result proves that the
  // map was applied.
  map[1] = 200;
  entry mga{"!MGA", driver::shape{16, 1, 0, 0, 0, 0, {}}, map};
  entry one{"one", driver::shape{1, 1, 0, 0, 0, 0, {0x01, 0, 0, 0}}, {0x80}};
  put("first.ESH", bundlebytes({mga, one}));
  EXPECT_EQ(shapedata(sf::loadchunkyshapefile("first"), "one"), (bytes{200, 0, 0, 0, 0, 0, 0, 0}));
  // Block 0 stored by columns: rows 0x80 0x01 / 0xFF 0x00 stored as 0x80 0xFF 0x01 0x00.
  entry flipped{"flip", driver::shape{2, 2, 0, 0, 0, 0, {0x01, 0x00, 0x10, 0x00}}, {0x80, 0xFF, 0x01, 0x00}};
  entry empty{"none", driver::shape{0, 2, 0, 0, 0, 0, {0x01, 0x00, 0x10, 0x00}}, {}};  // nothing to unflip
  // This file has no map of its own, so the 200s expected from it can only come from the map of
  // first.ESH.
  put("second.PES", storedpack(bundlebytes({flipped, empty})));
  bytes expected(32, 0);
  // Row 0 is 0x80 0x01, which sets only the first and the last of its 16 pixels. Row 1 starts at
  // index 16 and is 0xFF 0x00, eight pixels set and eight clear.
  expected[0] = 200;
  expected[15] = 200;
  for (int x = 0; x < 8; ++x) expected[16 + x] = 200;
  EXPECT_EQ(shapedata(sf::loadchunkyshapefile("second"), "flip"), expected);
}

TEST_F(ShapeFiles, BadFilesAreRefusedAtLoad) {
  bytes good = bundlebytes({shapeentry("abcd", 4, counting(16))});
  struct testcase {
    const char* name;
    bytes file;
  };
  bytes hugecount = good;
  // A count of 255 entries would need 6 + 255 * 8 = 2046 bytes for the directory alone.
  hugecount[4] = 0xFF;
  bytes faroffset = good;
  // Bytes 10 to 13 hold the only offset, low byte first, so this changes its highest byte.
  faroffset[13] = 0x7F;
  bytes tall = good;
  tall[6 + 8 + 2] = 0xFF;  // height 255 rows of 4 bytes
  const testcase cases[] = {
      {"count past the file", hugecount}, {"offset past the file", faroffset}, {"data past the file", tall}};
  for (const testcase& c : cases) {
    put("bad.VSH", c.file);
    EXPECT_TRUE(sf::loadchunkyshapefilequiet("bad.VSH").isnull()) << c.name;
  }
  EXPECT_FATAL(sf::loadchunkyshapefile("bad.VSH"), "loadshapes - bad.VSH BAD SHAPE FILE");
}

TEST_F(ShapeFiles, PackedLoadingPacksAndComesBackFromTheCache) {
  bytes pixels = counting(400, 0, 7);  // one long run
  // Every tenth pixel gets its own value, which breaks the long run into runs of nine. The value 7
  // equals the background, so there the neighbours join into a run of 19.
  for (int i = 0; i < 40; ++i) pixels[static_cast<size_t>(i) * 10] = static_cast<uint8_t>(i);
  // Steps of 37 make neighbouring pixels of the second shape differ, so packing must also cope
  // with data that has no runs.
  put("pk.VSH", bundlebytes({shapeentry("pppp", 20, pixels), shapeentry("rand", 16, counting(256, 37, 3))}));
  farptr b = sf::loadpackedshapefile("pk.VSH");
  ASSERT_FALSE(b.isnull());
  // The window is exactly as large as the first shape, so the whole capture can be compared with
  // its pixels.
  farptr window = mcga::windowdef(20, 20, 15);
  driver::shared::setwindow(window);
  mcga::putpackedxy(engine::resources::locateshape(b, "pppp"), 0, 0);
  EXPECT_EQ(capture().pixels, pixels);
  mcga::putpackedxy(engine::resources::locateshape(b, "rand"), 0, 0);
  image img = capture();
  // The second shape covers only a 16 by 16 corner, so the rest is not compared. The values wrap
  // at 256: pixel 7 is 3 + 37 * 7 = 262, stored as 6.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) EXPECT_EQ(img.at(x, y), static_cast<uint8_t>(3 + 37 * (y * 16 + x)));
  // Read while the block is still held. Getting the same size with the file gone shows that the
  // cache kept the packed form.
  uint16_t size = engine::memory::blocksize(b);
  engine::memory::releasememory(b);
  std::filesystem::remove(folder / "pk.VSH");
  farptr again = sf::loadpackedshapesquiet("pk.VSH");
  EXPECT_EQ(engine::memory::blocksize(again), size);
}

TEST_F(ShapeFiles, PointerShapesAndThePalette) {
  bytes rgb(768);
  // The remainder keeps each component within the six bits of a DAC register. Register 17, for
  // example, takes bytes 51 to 53, which are 63, 4 and 9.
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>((i * 5) % 64);
  entry pal{"!pal", driver::shape{768, 1, 0, 0, 0, 0, {}}, rgb};
  put("zrmain.VSH", bundlebytes({pal, shapeentry("smou", 16, bytes(256, 15)), shapeentry("mmou", 16, bytes(256, 0))}));
  farptr windows[3];
  mcga::table.loadmousecursors(windows);
  for (int i : {0, 1, 17, 255}) {
    auto dac = pc::dacregister(static_cast<uint8_t>(i));
    EXPECT_EQ((bytes{dac[0], dac[1], dac[2]}), (bytes{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]})) << i;
  }
  EXPECT_EQ(descriptor(windows[0]).width, 16);
  EXPECT_EQ(descriptor(windows[1]).width, 16);
  EXPECT_EQ(descriptor(windows[2]).width, 17);
  // Loading the pointers must leave the screen as the current window, or later drawing would land
  // in a pointer's window.
  EXPECT_EQ(driver::current->currentwindow().segment, mcga::screensegment);
  driver::shared::setwindow(windows[0]);
  EXPECT_EQ(capture().pixels, bytes(256, 15));
}

}  // namespace
}  // namespace mcgatest

namespace mcgatest {
namespace {

// The conversion frame of the other builds, through a driver table whose
// converter halves every pixel into a block of its own size.
std::vector<uint8_t> mapseen;
void fakecolourmap(farptr map) {
  mapseen.assign(256, 0);
  pc::read(map, mapseen.data(), 256);
}
uint16_t fakesize(farptr bundle) { return static_cast<uint16_t>(engine::memory::blocksize(bundle)); }
// Copies everything behind the first four bytes unchanged. Those four are the block's size, which
// is left for convertbundle to fill in.
void fakeconvert(farptr source, farptr destination) {
  uint32_t n = engine::memory::blockbytes(source) - 4;
  std::vector<uint8_t> b(n);
  pc::read(source + 4, b.data(), n);
  pc::write(destination + 4, b.data(), n);
}

TEST_F(ShapeFiles, ConvertbundleHandsTheColourMapAndMovesTheResultDown) {
  // Only three entries of the copied table are replaced, so all other driver calls still reach the
  // MCGA routines.
  driver::entries fake = mcga::table;
  fake.setcolourmap = fakecolourmap;
  fake.convertedsize = fakesize;
  fake.converttonative = fakeconvert;
  driver::current = &fake;
  entry map{"!eg0", driver::shape{256, 1, 0, 0, 0, 0, {}}, counting(256, 3, 1)};
  put("conv.VSH", bundlebytes({map, shapeentry("pict", 2, {1, 2, 3, 4})}));
  farptr loaded = sf::loadchunkyshapefile("conv");
  farptr converted = engine::shapeconv::convertbundle("conv.VSH", loaded);
  // The converted block ends up at the address of the loaded one, so no gap is left below it.
  EXPECT_EQ(converted, loaded);
  EXPECT_EQ(mapseen, counting(256, 3, 1));
  EXPECT_EQ(pc::peek32(converted), engine::memory::blockbytes(converted));
  EXPECT_EQ(shapedata(converted, "pict"), (bytes{1, 2, 3, 4}));
}

}  // namespace
}  // namespace mcgatest

namespace mcgatest {
namespace {

std::vector<std::string> formsloaded;
// Notes each name that reaches the disk loader before passing it on, so an empty list afterwards
// proves that the cache answered.
farptr recordload(const char* file, int16_t fatal) {
  formsloaded.push_back(file);
  return engine::shapefiles::loadchecked(file, fatal, false, false);
}

TEST_F(ShapeFiles, TheAdapterFrameTriesTheWholeListInTheCacheBeforeTheDisk) {
  const char* list[] = {".PES", ".ESH", ".VSH"};
  put("car.PES", bundlebytes({shapeentry("a", 1, {1})}));
  put("car.VSH", bundlebytes({shapeentry("a", 1, {2})}));
  // A block of the later form in the cache wins over the earlier form on disk.
  farptr cached = sf::loadchunkyshapefile("car.VSH");
  engine::memory::releasememory(cached);
  formsloaded.clear();
  farptr b = sf::loadadapterframe("car", 1, list, 3, recordload);
  EXPECT_TRUE(formsloaded.empty());
  EXPECT_EQ(shapedata(b, "a"), bytes{2});
  // Freed, not released: a released block would stay cached and the next call would never reach
  // the disk.
  engine::memory::freememory(b);
  // Nothing cached: the first form on disk.
  b = sf::loadadapterframe("car", 1, list, 3, recordload);
  EXPECT_EQ(formsloaded, std::vector<std::string>{"car.PES"});
  // No file at all: the last form of the list, which fails.
  formsloaded.clear();
  // With the fatal argument 0 a missing file gives a null pointer instead of ending the program.
  EXPECT_TRUE(sf::loadadapterframe("none", 0, list, 3, recordload).isnull());
  EXPECT_EQ(formsloaded, std::vector<std::string>{"none.VSH"});
}

}  // namespace
}  // namespace mcgatest
