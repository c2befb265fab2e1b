// The sample game folder in the EGA build: the main shape file's own
// four-plane form, which must be what the build would make of the 256-colour
// form, and the pointer windows made from it.

#include "engine/files.h"
#include "engine/polygon.h"
#include "engine/resources.h"
#include "engine/shapefiles.h"
#include "tests/drivers/ega/fixture.h"
#include "tests/support/checksum.h"
#include "tests/support/samplegame.h"

namespace egatest {
namespace {

using testsupport::fnv;

class SampleData : public ::testing::Test {
 protected:
  SampleData() {
    machine = std::make_unique<pc::scopedmachine>(testsupport::samplegameoptions());
    coretest::queuekey();  // an unexpected fatal error fails the test instead of waiting
    engine::memory::initmemory();
    ega::select();
    ega::initvideo();
  }
  ~SampleData() override { driver::current = nullptr; }
  std::unique_ptr<pc::scopedmachine> machine;
};

bytes shapebytes(farptr bundle, const char* key) {
  farptr s = engine::resources::locateshape(bundle, key);
  driver::shape h;
  pc::read(s, &h, sizeof h);
  bytes b(driver::shapeheader + 4u * h.width * h.height);
  pc::read(s, b.data(), static_cast<uint32_t>(b.size()));
  b[14] &= 0x0F;  // the blocks the file stored by columns, rows by now
  return b;
}

TEST_F(SampleData, TheFourPlaneFormIsTheConversionOfTheColourForm) {
  farptr own = engine::shapefiles::loadshapefile("zrmain");
  EXPECT_FALSE(engine::resources::locateentry(own, "!eg0").isnull());
  EXPECT_TRUE(engine::resources::locateentry(own, "!pal").isnull());
  farptr converted = engine::shapefiles::loadshapefile("zrmain.PVS");
  for (const char* key : {"smou", "mmou", "flag"}) {
    bytes mine = shapebytes(own, key);
    EXPECT_EQ(bytes(mine.begin() + 12, mine.begin() + 16), (bytes{1, 2, 4, 8})) << key;
    EXPECT_EQ(mine, shapebytes(converted, key)) << key;
  }
}

TEST_F(SampleData, ThePointerWindowsHoldThePictureAndItsMask) {
  farptr windows[3];
  ega::loadmousecursors(windows);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(descriptor(windows[i]).width, i < 2 ? 16 : 24) << i;
  EXPECT_EQ(ega::currentwindow().segment, ega::screensegment);
  // The mask is colour 0 where the picture is drawn and 15 elsewhere.
  image picture = captureof(descriptor(windows[0])), mask = captureof(descriptor(windows[1]));
  int covered = 0;
  for (size_t i = 0; i < mask.pixels.size(); ++i) {
    EXPECT_TRUE(mask.pixels[i] == 0 || mask.pixels[i] == 15) << i;
    if (mask.pixels[i] == 15) {
      EXPECT_EQ(picture.pixels[i], 0) << i;
    }
    covered += mask.pixels[i] == 0;
  }
  EXPECT_GT(covered, 40);
}

// Drawn once and looked at as PNG (VORTAG_GOLDEN_DIR), then held by a checksum.
TEST_F(SampleData, GoldenSceneOfTextPointerFlagAndDitheredPolygons) {
  farptr windows[3];
  ega::loadmousecursors(windows);
  ega::drawhidden();
  ega::clearwindow(0x1111);
  farptr bundle = engine::shapefiles::loadshapefile("zrmain");
  for (int i = 0; i < 16; ++i) ega::fillrect(static_cast<int16_t>(8 + 19 * i), 150, 17, 10, static_cast<uint16_t>(i * 0x1111));
  engine::polygon::point tri[] = {{20, 170}, {150, 165}, {60, 199}};
  engine::polygon::ditherpolygon(0xAA55, 0x6666, 4, 3, tri);
  engine::polygon::point quad[] = {{170, 168}, {310, 166}, {300, 199}, {180, 195}};
  engine::polygon::stipplepolygon(0xCC33, 0xEEEE, 4, quad);
  ega::putshapecliphot(engine::resources::locateshape(bundle, "flag"), 280, 20);
  ega::andshapexy(engine::resources::locateshape(bundle, "mmou"), 248, 100);
  ega::orshapexy(engine::resources::locateshape(bundle, "smou"), 248, 100);
  ega::putshapexy(engine::resources::locateshape(bundle, "smou"), 280, 100);
  const char* lines[] = {"fontdef.fnt", "fontn.fnt", "fontled.fnt"};
  const char* samples[] = {"Vortag: drive, race, replay! 0123456789", "HIGH SCORES  1. ANNA 1:02.35", "12:34.56 -0"};
  for (int i = 0; i < 3; ++i) {
    ega::table.setfont(engine::files::loadfile(lines[i], true));
    ega::setfontcolours(static_cast<uint16_t>(14 - i), 1);
    ega::drawtext(samples[i], 8, static_cast<int16_t>(10 + 30 * i));
    ega::drawtextbox("The quick brown fox jumps", 8, static_cast<int16_t>(24 + 30 * i));
  }
  ega::flippage();
  testsupport::keepscreen("ega-text.png");
  image shown = capture();
  EXPECT_EQ(fnv(shown.pixels), 3061971110u);
}

}  // namespace
}  // namespace egatest
