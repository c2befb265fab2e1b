// The EGA set-up, the two video pages and their flipping, windows in memory,
// clipping and clearing.
#include <tuple>

#include "engine/display.h"
#include "platform/video.h"
#include "tests/drivers/ega/fixture.h"

namespace egatest {
namespace {

// Checks the EGA driver's window records and video pages by reading back descriptors, CRT
// registers, BIOS data and captured pixels. Drawing and clearing act on the current window, which
// drawhidden, drawvisible and makewindow change, so a test picks its target before it sets a clip
// or draws. Video pages and windows in memory share one row table space that fills as windows are
// defined and must be given back in reverse order. The last tests run into the limits of that
// space and of addressing, and expect a fatal message.
std::tuple<int, int, int, int, int, int> clipof(const driver::window& w) {
  return {w.clipleft, w.clipright, w.clipleftbyte, w.cliprightbyte, w.cliptop, w.clipbottom};
}

// The CRT controller has one index port and one data port, so the index must be written before the
// register can be read.
uint8_t crt(uint8_t index) {
  pc::outb(0x3D4, index);
  return pc::inb(0x3D5);
}

TEST_F(Ega, InitvideoShowsAndDrawsPageZeroOfTwo) {
  EXPECT_EQ(pc::videomode(), 0x0D);
  // Bits 4 and 5 of the BIOS equipment word hold the initial video mode; 01 is 40-column colour.
  EXPECT_EQ(pc::peek16(farptr(pc::biosdata, pc::bda::equipment)) & 0x30, 0x10);
  EXPECT_EQ(ega::displayedpage(), 0);
  EXPECT_EQ(ega::drawpageindex(), 0);
  const driver::window& w = ega::currentwindow();
  EXPECT_EQ(w.displaystart, 0);
  EXPECT_EQ(w.segment, 0xA000);
  // On the card the four planes lie at the same addresses, so plane 3 has the same segment as
  // plane 0.
  EXPECT_EQ(w.plane3, 0xA000);
  EXPECT_EQ(clipof(w), std::make_tuple(0, 320, 0, 40, 0, 200));
  EXPECT_EQ(rowoffset(w, 199), 199 * 40);
  driver::window page1 = descriptor(ega::videopage(1));
  // A page takes 200 * 40 = 8000 bytes, so page 1 at 2000h (8192) starts clear of page 0.
  EXPECT_EQ(page1.displaystart, 0x2000);
  EXPECT_EQ(rowoffset(page1, 0), 0x2000);
  EXPECT_EQ(rowoffset(page1, 199), 0x2000 + 199 * 40);
  // The offset register counts words: 20 words make a row of 40 bytes.
  EXPECT_EQ(crt(0x13), 20);
  EXPECT_EQ(crt(0x0C), 0);
  EXPECT_EQ(pc::screen().pixels, std::vector<uint32_t>(64000, 0));
  EXPECT_STARTUP_REGISTERS();
}

// A solid colour repeats its number in all four digits of the colour word: 14 * 0x1111 is EEEEh.
// Colour 6 must come out brown, with its green halved, and not dark yellow.
TEST_F(Ega, TheBrightColoursAreTheIntensityColours) {
  ega::fillrectnc(0, 0, 320, 200, 14 * 0x1111);
  EXPECT_EQ(pc::screen().pixels[0], 0xFFFF55u);
  ega::fillrectnc(0, 0, 8, 1, 6 * 0x1111);
  EXPECT_EQ(pc::screen().pixels[0], 0xAA5500u);
}

// Follows the displayed page and the drawn page separately: drawhidden and drawvisible move only
// the drawing, flippage changes what is on view.
TEST_F(Ega, DrawhiddenAndFlippageTakeTurnsWithThePages) {
  ega::drawhidden();
  EXPECT_EQ(ega::drawpageindex(), 1);
  EXPECT_EQ(ega::currentwindow().displaystart, 0x2000);
  ega::fillrectnc(0, 0, 8, 1, 0x9999);  // on page 1, not yet on view
  EXPECT_EQ(pc::screen().pixels[0], 0u);
  ega::flippage();
  EXPECT_EQ(ega::displayedpage(), 1);
  EXPECT_EQ(crt(0x0C), 0x20);
  EXPECT_EQ(pc::peek16(farptr(pc::biosdata, pc::bda::pagestart)), 0x2000);
  EXPECT_EQ(pc::screen().pixels[0], 0x5555FFu);
  ega::drawhidden();
  EXPECT_EQ(ega::drawpageindex(), 0);
  EXPECT_EQ(ega::currentwindow().displaystart, 0);
  ega::drawvisible();
  EXPECT_EQ(ega::drawpageindex(), 1);
  // Page 1 is both drawn and displayed here, yet the flip goes to page 0: it toggles the displayed
  // page whatever page is being drawn.
  ega::flippage();
  EXPECT_EQ(ega::displayedpage(), 0);
  EXPECT_EQ(crt(0x0C), 0);
  EXPECT_EQ(pc::screen().pixels[0], 0u);
  ega::showpage();  // again, without toggling
  EXPECT_EQ(ega::displayedpage(), 0);
  EXPECT_STARTUP_REGISTERS();
}

// Row bytes are the width divided by 8, rounded down, so 30 pixels give 3. Filler brings each
// plane up to whole paragraphs: 3 * 10 = 30 bytes need 2 more. The block is one paragraph larger
// than header and planes together: 1 + 4 * 2 + 1 = 10 in the first case.
TEST_F(Ega, WindowdefLaysOutOnePlaneBlockAfterAnotherOnParagraphs) {
  struct windowcase {
    uint16_t width, height, mask;
    uint16_t bytesperrow, filler, paragraphs;
    std::array<int, 4> planesegments;  // paragraphs after the block's start, -1 for none
    // Planes present are listed from the front without gaps, so mask 5 gives 1, 4, 0. The high
    // half of the last byte holds the filler: 28h is filler 2 with plane bit 8.
    std::array<uint8_t, 4> planebytes;
  };
  const windowcase cases[] = {
      {24, 10, 15, 3, 2, 10, {0, 2, 4, 6}, {0x01, 0x02, 0x04, 0x28}},
      {320, 200, 1, 40, 0, 502, {0, -1, -1, -1}, {0x01, 0x00, 0x00, 0x00}},
      {320, 200, 15, 40, 0, 2002, {0, 500, 1000, 1500}, {0x01, 0x02, 0x04, 0x08}},
      {30, 3, 5, 3, 7, 4, {0, -1, 1, -1}, {0x01, 0x04, 0x00, 0x70}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    uint16_t mark = pc::peek16(ega::rowtablespace());
    farptr win = ega::windowdef(c.width, c.height, c.mask);
    EXPECT_EQ(win.off, mark);
    // A window takes a 30-byte descriptor and one word for each row, so 10 rows use 50 bytes.
    EXPECT_EQ(pc::peek16(ega::rowtablespace()), mark + 30 + 2 * c.height);
    driver::window d = descriptor(win);
    EXPECT_EQ(engine::memory::blocksize(farptr(d.segment, 0)), c.paragraphs);
    EXPECT_EQ(d.bytesperrow, c.bytesperrow);
    EXPECT_EQ(d.filler, c.filler);
    EXPECT_EQ(d.width, c.width);  // the pixel width stays as given
    EXPECT_EQ(clipof(d), std::make_tuple(0, int{c.width}, 0, int{c.bytesperrow}, 0, int{c.height}));
    for (int p = 0; p < 4; ++p)
      EXPECT_EQ(planeseg(d, p), c.planesegments[p] < 0 ? 0 : d.segment + c.planesegments[p]) << "plane " << p;
    // Row offsets start at 16 because the shape header comes before the first row of plane 0.
    EXPECT_EQ(rowoffset(d, 1), 16 + c.bytesperrow);
    driver::shape header;
    pc::read(farptr(d.segment, 0), &header, sizeof header);
    EXPECT_EQ(header.width, c.bytesperrow);
    EXPECT_EQ(header.height, c.height);
    EXPECT_EQ((std::array<uint8_t, 4>{header.planes[0], header.planes[1], header.planes[2], header.planes[3]}),
              c.planebytes);
  }
}

// The row table space works as a stack: releasing b and then a brings its mark back to where it
// was.
TEST_F(Ega, WindowsAreReleasedNewestFirst) {
  uint16_t mark = pc::peek16(ega::rowtablespace());
  farptr a = ega::windowdef(64, 8, 15);
  farptr b = ega::windowdef(16, 4, 15);
  engine::display::releasewindow(b);
  engine::display::releasewindow(a);
  EXPECT_EQ(pc::peek16(ega::rowtablespace()), mark);
  EXPECT_FATAL(engine::display::releasewindow(ega::videopage(0)), "Window Released Out of Order");
}

TEST_F(Ega, SetclipShiftsThePixelWordsIntoByteColumns) {
  // Byte columns are the pixel values divided by 8, rounded down: 3 gives 0 and 317 gives 39.
  driver::shared::setclip(3, 317, 10, 190);
  EXPECT_EQ(clipof(ega::currentwindow()), std::make_tuple(3, 317, 0, 39, 10, 190));
  // Every video page has segment A000h: a clip set on page 1 reaches page 0 too.
  driver::shared::setwindowclip(ega::videopage(1), 16, 32, 1, 2);
  EXPECT_EQ(clipof(ega::currentwindow()), std::make_tuple(16, 32, 2, 4, 1, 2));
  farptr win = ega::windowdef(64, 8, 15);
  // A window in memory has a segment of its own, so its clip leaves the video pages' clip as it
  // was.
  driver::shared::setwindowclip(win, 8, 16, 0, 4);
  EXPECT_EQ(clipof(ega::currentwindow()), std::make_tuple(16, 32, 2, 4, 1, 2));
}

TEST_F(Ega, ClearingFillsTheScreenOrTheClipRectangleInWholeBytes) {
  ega::clearscreen(0x5555);
  // Colour 5 sets planes 0 and 2. The last offset, FFFFh, shows that the whole 64K of each plane
  // is filled, not just the pages.
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(pc::ega().plane[p][0], p == 0 || p == 2 ? 0xFF : 0x00);
    EXPECT_EQ(pc::ega().plane[p][0xFFFF], p == 0 || p == 2 ? 0xFF : 0x00);
  }
  EXPECT_STARTUP_REGISTERS();
  for (bool onscreen : {true, false}) {
    SCOPED_TRACE(onscreen);
    if (onscreen) {
      ega::drawhidden();
      scribble();
    } else {
      makewindow(48, 6, 11);  // planes 0, 1 and 3
    }
    driver::shared::setclip(9, 30, 1, 4);  // byte columns 1 to 3
    image expected = capture();
    for (int y = 1; y < 4; ++y)
      for (int x = 8; x < 24; ++x) expected.at(x, y) = onscreen ? 7 : 7 & 11;
    ega::clearwindow(0x7777);
    EXPECT_EQ(capture(), expected);
    EXPECT_STARTUP_REGISTERS();
  }
  expectguards();
}

TEST_F(Ega, OverfullPagesAndWindowsEndTheProgram) {
  EXPECT_FATAL(ega::setvideopages(320, 200, 9), "TOO MANY VIDEO PAGES");
  // A page of 400 rows takes 30 + 800 = 830 bytes, so four fit in 3600 and the fifth, number 4,
  // does not.
  EXPECT_FATAL(ega::setvideopages(320, 400, 5), "VIDEO PAGE 4 OUT OF ROW TABLE SPACE");
}

TEST_F(Ega, AWindowPastTheRowTableSpaceEndsTheProgram) {
  // The pages take 860 of the 3600 bytes; 430 bytes a window of 200 rows.
  for (int i = 0; i < 6; ++i) ega::windowdef(8, 200, 15);
  // The six windows bring the total to 860 + 6 * 430 = 3440, and a seventh would need 3870.
  EXPECT_FATAL(ega::windowdef(8, 200, 15), "OUT OF ROW TABLE SPACE");
}

TEST_F(Ega, WindowsThatCannotBeAddressedAreRefused) {
  // One plane would be 512 * 128 = 65536 bytes, which together with the 16-byte header is more
  // than 16-bit offsets reach.
  EXPECT_FATAL(ega::windowdef(4096, 128, 1), "windowdef - WINDOW TOO LARGE");
}

TEST_F(Ega, AWindowWithoutPlaneZeroIsRefused) {
  // 14 is planes 1 to 3 only.
  EXPECT_FATAL(ega::windowdef(64, 8, 14), "windowdef - NO PLANE 0 IN THE PLANE MASK");
}

}  // namespace
}  // namespace egatest
