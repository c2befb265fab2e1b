// The CGA screen and windows: mode set-up, the two banks, clearing, windows
// and their row tables, pixels, rectangles and the rectangle copy, each
// against the per-pixel model or bytes worked out by hand.
#include <functional>

#include "engine/display.h"
#include "platform/video.h"
#include "tests/drivers/cga/cga.h"

namespace cgatest {
namespace {

// The fixture has already set the mode, so the test only reads what that left behind.
TEST_F(Cga, InitvideoSetsModeFourWithPaletteOneOnBlack) {
  EXPECT_EQ(pc::videomode(), 4);
  // Bits 4 and 5 of the BIOS equipment word hold the initial video mode; 10h is 40-column colour.
  EXPECT_EQ(pc::peek16(farptr(pc::biosdata, pc::bda::equipment)) & 0x30, 0x10);
  const driver::window& w = now();
  EXPECT_EQ(w.segment, 0xB800);
  EXPECT_EQ(w.bytesperrow, 80);
  EXPECT_EQ(w.cliprightbyte, 80);
  EXPECT_EQ(w.clipright, 320);
  EXPECT_EQ(w.clipbottom, 200);
  pc::poke8(farptr(0xB800, 0), 0x1B);  // colours 0, 1, 2, 3
  pc::screenimage shown = pc::screen();
  // Black, cyan, magenta and light grey: palette one at low intensity, read from the leftmost
  // pixel in the byte's top two bits.
  EXPECT_EQ(shown.pixels[0], 0x000000u);
  EXPECT_EQ(shown.pixels[1], 0x00AAAAu);
  EXPECT_EQ(shown.pixels[2], 0xAA00AAu);
  EXPECT_EQ(shown.pixels[3], 0xAAAAAAu);
  EXPECT_EQ(driver::current->displayedpage(), 0);
}

TEST_F(Cga, ClearscreenFillsBothBanksWithTheWordAndNoMore) {
  pc::fill(farptr(0xB800, 0), 0x77, 0x4000);
  driver::current->clearscreen(0x1234);
  // The word is stored low byte first, so even offsets hold 34h and odd ones 12h. A bank's 100
  // rows of 80 bytes take 8000 of its 8192 bytes, and the 77h laid before must survive in the
  // rest.
  for (uint16_t bank : {0x0000, 0x2000}) {
    EXPECT_EQ(pc::peek8(farptr(0xB800, bank)), 0x34);
    EXPECT_EQ(pc::peek8(farptr(0xB800, static_cast<uint16_t>(bank + 1))), 0x12);
    EXPECT_EQ(pc::peek8(farptr(0xB800, static_cast<uint16_t>(bank + 7999))), 0x12);
    EXPECT_EQ(pc::peek8(farptr(0xB800, static_cast<uint16_t>(bank + 8000))), 0x77);  // the 192 bytes past the rows
  }
}

TEST_F(Cga, ClearwindowTakesTheHighByteOnEvenRowsAndTheLowByteOnOddRows) {
  struct clearing {
    const char* what;
    uint16_t colour;
    int16_t left, right, top, bottom;
  };
  const clearing cases[] = {
      {"the whole screen in colour 1", solid(1), 0, 320, 0, 200},
      {"colour 1 on even rows, 2 on odd rows", 0x55AA, 0, 320, 0, 200},
      {"a clip rectangle across a bank's rows, in whole bytes", 0xE41B, 5, 22, 3, 9},
      {"an empty clip rectangle", solid(3), 40, 40, 10, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    driver::current->setclip(0, 320, 0, 200);
    scribble();
    image want = capture();
    driver::current->setclip(c.left, c.right, c.top, c.bottom);
    // Both edges round down to a byte: 5 to 22 clears pixels 4 to 19. Its first row, 3, is odd and
    // so takes the low byte 1Bh, colours 0, 1, 2, 3. Equal edges leave the loop nothing to do.
    for (int y = c.top; y < c.bottom; ++y)
      for (int x = c.left / 4 * 4; x < c.right / 4 * 4; ++x) want.at(x, y) = areapixel(c.colour, x, y);
    driver::current->clearwindow(c.colour);
    image got = capture();
    EXPECT_EQ(got, want) << differences(got, want);
  }
}

TEST_F(Cga, WindowdefCountsFourPixelsAByteAndLaysRowsAfterTheHeader) {
  uint16_t before = engine::memory::freeparagraphs();
  farptr win = driver::current->windowdef(322, 10, 15);
  driver::window d = descriptor(win);
  EXPECT_EQ(d.bytesperrow, 80);  // the last two pixels are dropped
  EXPECT_EQ(d.cliprightbyte, 80);
  EXPECT_EQ(d.width, 322);
  EXPECT_EQ(d.clipbottom, 10);
  EXPECT_EQ(pc::peek16(farptr(d.segment, 0)), 80);
  EXPECT_EQ(pc::peek16(farptr(d.segment, 2)), 10);
  // Ten rows of 80 bytes and the 16-byte header make 51 paragraphs, and the arena gives up one
  // more than that.
  EXPECT_EQ(before - engine::memory::freeparagraphs(), (800 + 16) / 16 + 1);
  farptr space = driver::current->rowtablespace();
  // The row table lies in a segment of its own, not in the window's block, and holds offsets into
  // that block: row 0 at 16, row 9 at 736.
  for (int y = 0; y < 10; ++y) EXPECT_EQ(pc::peek16(farptr(space.seg, static_cast<uint16_t>(d.rowtable + 2 * y))), 16 + 80 * y);
  // The newest block in use is the window's, so its slot is read before the window is released.
  engine::memory::memoryslot block = engine::memory::slot(engine::memory::arena().inusetop);
  EXPECT_EQ(block.segment, d.segment);
  EXPECT_EQ(std::string(block.name, 10), "CGA WINDOW");
  engine::display::releasewindow(win);
}

TEST_F(Cga, WindowdefEndsTheProgramWhenTheRowTableSpaceIsFull) {
  // A row takes one word of the table, so each window uses 400 bytes of it whatever its width.
  // None is released, and the ninth no longer fits.
  for (int i = 0; i < 8; ++i) driver::current->windowdef(32, 200, 15);
  EXPECT_FATAL(driver::current->windowdef(32, 200, 15), "windowdef - OUT OF ROW TABLE SPACE");
}

TEST_F(Cga, SetclipStoresBytesAsPixelsOverFour) {
  // Both edges round down, which widens the byte clip on the left to pixel 0 and narrows it on the
  // right to pixel 315, while the pixel edges are kept as given.
  driver::current->setclip(3, 317, 10, 190);
  EXPECT_EQ(now().clipleftbyte, 0);
  EXPECT_EQ(now().cliprightbyte, 79);
  EXPECT_EQ(now().clipleft, 3);
  EXPECT_EQ(now().clipright, 317);
}

TEST_F(Cga, PlotpixelClipsByByteColumnAndSetsOnlyItsTwoBits) {
  struct plot {
    const char* what;
    int16_t x, y;
    uint16_t colour;
    bool drawn;
  };
  const plot cases[] = {
      {"pixel 1 of byte 1 of row 7, in the second bank", 5, 7, 3, true},
      {"the low bits of the low byte", 6, 6, 0xFF55, true},
      {"a pixel left of the clip but in its first byte", 4, 20, 2, true},
      {"the byte left of the clip", 3, 20, 2, false},
      {"the last byte inside the clip", 315, 20, 1, true},
      {"the clip's right byte", 316, 20, 1, false},
      {"above the clip rows", 50, 4, 3, false},
      {"the last clip row", 50, 189, 3, true},
      {"a negative x in byte -1", -1, 20, 3, false},
  };
  for (const auto& p : cases) {
    SCOPED_TRACE(p.what);
    driver::current->setclip(0, 320, 0, 200);
    scribble();
    image want = capture();
    // This clip covers bytes 1 to 78, pixels 4 to 315, and rows 5 to 189. Pixel 4 is therefore
    // drawn though it is left of 6, and 316 is not though it is left of 317.
    driver::current->setclip(6, 317, 5, 190);
    // Only the low two bits of the colour word count: FF55h plots colour 1.
    if (p.drawn) want.at(p.x, p.y) = static_cast<uint8_t>(p.colour & 3);
    driver::current->plotpixel(p.x, p.y, p.colour);
    image got = capture();
    EXPECT_EQ(got, want) << differences(got, want);
  }
  // Row 7 is the fourth row of the odd bank, 240 bytes in. Pixel 5 is the second of byte 1, so
  // colour 3 sets bits 5 and 4. The last case's clip still stands and lets byte 1 through.
  pc::poke8(farptr(0xB800, 0x2000 + 240 + 1), 0);
  driver::current->plotpixel(5, 7, 3);
  EXPECT_EQ(pc::peek8(farptr(0xB800, 0x2000 + 240 + 1)), 0x30);
}

// Rectangles are cut to the clip rectangle with its left and right edges at
// whole bytes, then filled pixel-exact under the masks of their end bytes.
TEST_F(Cga, FillrectAndXorrectCoverExactlyTheirPixels) {
  struct rect {
    const char* what;
    int16_t x, y, w, h;
    uint16_t colour;
    bool clip;
  };
  const rect cases[] = {
      {"pixels 1 and 2 of the first byte", 1, 0, 2, 1, 0xFFFF, false},
      {"inside one byte, masked at both ends", 5, 3, 2, 4, 0x55AA, false},
      {"from the middle of one byte to the middle of another", 6, 1, 11, 3, 0xE4E4, false},
      {"whole bytes", 8, 2, 16, 5, solid(2), false},
      {"across the clip's left byte edge", 10, 20, 20, 6, solid(3), true},
      {"across the clip's right byte edge", 300, 20, 20, 6, 0xAA55, true},
      {"across the clip's top and bottom", 40, 0, 30, 200, solid(1), true},
      {"wholly left of the clip", 0, 20, 12, 6, solid(3), true},
      {"width 0", 40, 20, 0, 6, solid(3), false},
      {"a negative height", 40, 20, 6, -2, solid(3), false},
  };
  for (bool exclusive : {false, true})
    for (const auto& r : cases) {
      SCOPED_TRACE(std::string(r.what) + (exclusive ? " (xor)" : " (fill)"));
      driver::current->setclip(0, 320, 0, 200);
      scribble();
      image want = capture();
      driver::current->setclip(13, 310, 7, 190);  // bytes 3 to 77
      // The clipped entries cut at bytes 3 and 77, pixels 12 and 308, but at the exact rows; the
      // others reach the whole screen.
      int left = r.clip ? 12 : 0, right = r.clip ? 308 : 320, top = r.clip ? 7 : 0, bottom = r.clip ? 190 : 200;
      // A width of 0 or a negative height puts the end at or before the start, so nothing is
      // expected to change.
      for (int y = std::max<int>(r.y, top); y < std::min<int>(r.y + r.h, bottom); ++y)
        for (int x = std::max<int>(r.x, left); x < std::min<int>(r.x + r.w, right); ++x)
          want.at(x, y) = exclusive ? static_cast<uint8_t>(want.at(x, y) ^ areapixel(r.colour, x, y))
                                    : areapixel(r.colour, x, y);
      // The four entries take the same arguments, so one call below serves them all.
      auto entry = exclusive ? (r.clip ? driver::current->xorrect : driver::current->xorrectnc)
                             : (r.clip ? driver::current->fillrect : driver::current->fillrectnc);
      entry(r.x, r.y, r.w, r.h, r.colour);
      image got = capture();
      EXPECT_EQ(got, want) << differences(got, want);
    }
}

TEST_F(Cga, FillrectInAWindowStaysInsideItsBlock) {
  makewindow(22, 5);  // five and a half bytes a row: the last two pixels dropped
  image want = capture();
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 20; ++x) want.at(x, y) = areapixel(solid(2), x, y);
  // The rectangle overhangs the window on all four sides, so every kept pixel is filled and each
  // edge has something to cut.
  driver::current->fillrect(-4, -4, 40, 40, solid(2));
  EXPECT_EQ(capture(), want);
  expectguards();
}

TEST_F(Cga, CopyrectMovesWholeBytesAndShiftsByPartsOfOne) {
  scribble();
  // The copy reads from the screen and writes to the window, so the screen is captured before
  // makewindow turns capture to the window.
  image screen = capture();
  makewindow(64, 8);
  struct copy {
    const char* what;
    int16_t x, dx;
  };
  const copy cases[] = {{"by whole bytes", 8, 16}, {"by one pixel", 8, 1}, {"by three pixels", 4, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    scribble();
    image want = capture();
    int to = c.x + c.dx;
    // 16 pixels a row; shifted copies start with zero pixels and drop the last ones.
    for (int y = 2; y < 5; ++y)
      for (int i = 0; i < 16; ++i) {
        // The copy starts at the byte holding its target. From x = 4 by 3 the target is 7, so it
        // starts at pixel 4.
        int x = to / 4 * 4 + i;
        // In that case pixels 4 to 6 become 0, pixel 7 takes the screen's pixel 4, and the last,
        // 19, takes pixel 16; the source's 17 to 19 are lost.
        want.at(x, y) = i < c.dx % 4 ? 0 : screen.at(c.x + i - c.dx % 4, y);
      }
    driver::current->copyrect(c.x, 2, 16, 3, c.dx);
    image got = capture();
    EXPECT_EQ(got, want) << differences(got, want);
  }
  expectguards();
}

TEST_F(Cga, SetfontcoloursKeepsTwoBits) {
  bytes font(600, 0);
  farptr f = engine::memory::reservebytes("FONT", static_cast<uint32_t>(font.size()));
  driver::current->setfont(f);
  // The colours go into the first two words of the current font, so setfont has to come first.
  // 1FFh keeps 3 and 6 keeps 2.
  driver::current->setfontcolours(0x1FF, 6);
  EXPECT_EQ(pc::peek16(f), 3);
  EXPECT_EQ(pc::peek16(f + 2), 2);
}

}  // namespace
}  // namespace cgatest
