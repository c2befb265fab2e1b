// The sample game folder's palette, pointer shapes and fonts, as the game
// loads them, and a golden scene drawn with them.
#include "tests/support/mcgafixture.h"


#include "engine/display.h"
#include "engine/files.h"
#include "engine/resources.h"
#include "engine/shapefiles.h"
#include "platform/video.h"
#include "tests/support/checksum.h"
#include "tests/support/samplegame.h"

namespace mcgatest {
namespace {

using testsupport::fnv;

// Sets up its own machine with the sample game's options, because these tests load real files from
// that folder.
class SampleData : public ::testing::Test {
 protected:
  // The order matters: the machine comes first because the rest runs on it, and the driver is
  // selected before its video mode is set.
  SampleData() {
    machine = std::make_unique<pc::scopedmachine>(testsupport::samplegameoptions());
    coretest::queuekey();  // an unexpected fatal error fails the test instead of waiting
    engine::memory::initmemory();
    mcga::select();
    mcga::initvideo();
  }
  // Clears the global driver pointer so that no later test finds this one's driver. The machine
  // goes afterwards, since members are destroyed after the destructor's body.
  ~SampleData() override { driver::current = nullptr; }
  std::unique_ptr<pc::scopedmachine> machine;
};

TEST_F(SampleData, ThePaletteStartsWithTheSixteenTextColours) {
  farptr windows[3];
  mcga::table.loadmousecursors(windows);
  // Components on the DAC's 0..63 scale. Entries 8..15 are entries 0..7 with 21 added to each
  // component, except that entry 6 has green 21 instead of 42, which makes it brown.
  const uint8_t text[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
                               {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                               {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  for (int i = 0; i < 16; ++i) {
    auto dac = pc::dacregister(static_cast<uint8_t>(i));
    EXPECT_EQ((bytes{dac[0], dac[1], dac[2]}), (bytes{text[i][0], text[i][1], text[i][2]})) << i;
  }
  // The mask is 0 exactly where the picture has a pixel.
  driver::shared::setwindow(windows[0]);
  image picture = capture();
  driver::shared::setwindow(windows[1]);
  image mask = capture();
  // An assertion that ends the test, because the loop below indexes both pictures with one
  // counter.
  ASSERT_EQ(picture.pixels.size(), mask.pixels.size());
  for (size_t i = 0; i < picture.pixels.size(); ++i) EXPECT_EQ(mask.pixels[i], picture.pixels[i] ? 0 : 255) << i;
  EXPECT_EQ(descriptor(windows[2]).width, picture.width + 1);
}

TEST_F(SampleData, FontsHaveTheirGlyphs) {
  struct testcase {
    const char* file;
    const char* glyphs;
  };
  // Each font is checked only for the characters it has to offer; fontled.fnt needs just digits,
  // space and a few signs.
  for (testcase t : {testcase{"fontdef.fnt", " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
                                             "abcdefghijklmnopqrstuvwxyz{|}~"},
                     testcase{"fontn.fnt", " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz.,:-'!?/()"},
                     testcase{"fontled.fnt", " 0123456789-:."}}) {
    farptr f = engine::files::loadfile(t.file, true);
    mcga::table.setfont(f);
    // The glyph table holds one 16-bit entry per character code, and 0 means no glyph. 'A' is code
    // 65, so its entry lies 130 bytes into the table. The cast to uint8_t keeps codes above 127
    // from becoming negative offsets.
    for (const char* c = t.glyphs; *c; ++c)
      EXPECT_NE(pc::peek16(f + static_cast<uint16_t>(offsetof(driver::font, glyph) + 2 * static_cast<uint8_t>(*c))), 0)
          << t.file << " '" << *c << "'";
    EXPECT_GT(engine::display::textwidth("0123"), 0);
  }
  // The loop leaves fontled.fnt selected, and textwidth measures with the current font, so
  // fontn.fnt has to be set again. Ten digits in 50 pixels average 5 each.
  farptr narrow = engine::files::loadfile("fontn.fnt", true);
  mcga::table.setfont(narrow);
  EXPECT_EQ(engine::display::textwidth("1234567890"), 50);
}

TEST_F(SampleData, GoldenSceneOfTextPointerAndFlag) {
  farptr windows[3];
  mcga::table.loadmousecursors(windows);
  mcga::table.drawhidden();
  mcga::clearwindow(1);
  farptr bundle = engine::shapefiles::loadshapefile("zrmain");
  // Boxes 17 wide at a step of 19 leave gaps of 2 pixels; the last covers x 293..309.
  for (int i = 0; i < 16; ++i) mcga::fillrect(static_cast<int16_t>(8 + 19 * i), 150, 17, 10, static_cast<uint16_t>(i));
  // Spreads 240 colours over 304 pixels, so the start moves by 1 or 2 pixels each time. Strips of
  // width 2 therefore leave no gap, and where they overlap the later colour wins. The last starts
  // at 8 + 302 = 310.
  for (int i = 16; i < 256; ++i) mcga::fillrect(static_cast<int16_t>(8 + (i - 16) * 304 / 240), 165, 2, 10, static_cast<uint16_t>(i));
  mcga::putshapecliphot(engine::resources::locateshape(bundle, "flag"), 280, 20);
  mcga::putkeyedxy(engine::resources::locateshape(bundle, "mmou"), 250, 100);
  mcga::orshapexy(engine::resources::locateshape(bundle, "smou"), 280, 100);
  const char* lines[] = {"fontdef.fnt", "fontn.fnt", "fontled.fnt"};
  const char* samples[] = {"Vortag: drive, race, replay! 0123456789", "HIGH SCORES  1. ANNA 1:02.35", "12:34.56 -0"};
  // Each font gets a band 30 pixels high, with plain text at y 10, 40 and 70 and the text box 14
  // pixels below it.
  for (int i = 0; i < 3; ++i) {
    mcga::table.setfont(engine::files::loadfile(lines[i], true));
    mcga::setfontcolours(static_cast<uint16_t>(14 - i), 1);
    mcga::drawtext(samples[i], 8, static_cast<int16_t>(10 + 30 * i));
    mcga::drawtextbox("The quick brown fox jumps", 8, static_cast<int16_t>(24 + 30 * i));
  }
  mcga::table.flippage();
  testsupport::keepscreen("mcga-text.png");
  // The checksum depends on the sample files as well as on the drawing code: a changed glyph or
  // shape alters it even if no routine has changed.
  EXPECT_EQ(fnv(capture().pixels), 375485090u);
}

}  // namespace
}  // namespace mcgatest
