// Windows, the row-table space, clipping, the screen and the pages.
#include "tests/support/mcgafixture.h"

#include "engine/display.h"
#include "platform/video.h"

namespace mcgatest {
namespace {

TEST_F(Mcga, InitvideoSetsModeThirteenAndTheScreenIsCurrent) {
  EXPECT_EQ(pc::videomode(), 0x13);
  EXPECT_EQ(pc::peek16(farptr(pc::biosdata, pc::bda::equipment)) & 0x30, 0x10);
  driver::window w = driver::current->currentwindow();
  EXPECT_EQ(w.segment, mcga::screensegment);
  EXPECT_EQ(w.width, 320);
  EXPECT_EQ(w.clipright, 320);
  EXPECT_EQ(w.clipbottom, 200);
  // The last row starts at 63680, which fits a 16-bit offset as an unsigned value but not as a
  // signed one.
  EXPECT_EQ(rowoffset(w, 199), 199 * 320);
  EXPECT_EQ(capture(), (image{320, 200, bytes(64000, 0)}));
}

TEST_F(Mcga, WindowdefReservesTheBlockAndTakesRowTableSpace) {
  uint16_t before = pc::peek16(mcga::rowtablespace());
  farptr win = mcga::windowdef(320, 200, 15);
  driver::window d = descriptor(win);
  // The pixels and a 16-byte header come to 64016 bytes, or 4001 paragraphs; the block is one
  // paragraph larger.
  EXPECT_EQ(engine::memory::blocksize(farptr(d.segment, 0)), 4002);
  // The descriptor takes 30 bytes and the row table one word for each of the 200 rows: 30 + 400 =
  // 430. The table follows its descriptor directly.
  EXPECT_EQ(pc::peek16(mcga::rowtablespace()) - before, 430);
  EXPECT_EQ(win.off, before);
  EXPECT_EQ(d.rowtable, before + 30);
  // Row offsets include the 16 bytes in front of the pixels, where width and height are kept in
  // the first two words.
  EXPECT_EQ(rowoffset(d, 0), 16);
  EXPECT_EQ(rowoffset(d, 199), 16 + 199 * 320);
  EXPECT_EQ(pc::peek16(farptr(d.segment, 0)), 320);
  EXPECT_EQ(pc::peek16(farptr(d.segment, 2)), 200);
  EXPECT_EQ((std::tuple{d.clipleft, d.clipright, d.cliptop, d.clipbottom, d.bytesperrow}),
            (std::tuple<int16_t, int16_t, int16_t, int16_t, uint16_t>{0, 320, 0, 200, 320}));
}

TEST_F(Mcga, EightFullWindowsFitAndTheNinthEndsTheProgram) {
  // Each of these windows takes 430 bytes of row-table space, so eight take 3440 and the ninth
  // would bring the total to 3870.
  for (int i = 0; i < 8; ++i) mcga::windowdef(320, 200, 15);
  EXPECT_FATAL(mcga::windowdef(320, 200, 15), "windowdef - OUT OF ROW TABLE SPACE");
}

TEST_F(Mcga, AWindowLargerThanASegmentIsRefused) {
  // 256 x 256 wraps to 0 in 16 bits; the block would hold 1 paragraph.
  EXPECT_FATAL(mcga::windowdef(256, 256, 15), "windowdef - WINDOW TOO LARGE");
}

TEST_F(Mcga, SetwindowclipReachesTheCurrentWindowOnlyWhenItIsThatWindow) {
  farptr back = mcga::windowdef(320, 200, 15);
  driver::shared::setwindowclip(back, 10, 20, 30, 40);
  // The screen is still current here, so the new clip goes into the stored descriptor alone.
  EXPECT_EQ(driver::current->currentwindow().clipright, 320);
  EXPECT_EQ(descriptor(back).clipright, 20);
  driver::shared::setwindow(back);
  driver::shared::setwindowclip(back, 1, 2, 3, 4);
  driver::window now = driver::current->currentwindow(), stored = descriptor(back);
  // The current window is a copy of the descriptor, so a clip set on it has to reach both. With
  // one byte a pixel the byte edges equal the pixel edges.
  for (const driver::window& w : {now, stored})
    EXPECT_EQ((std::tuple{w.clipleft, w.clipright, w.clipleftbyte, w.cliprightbyte, w.cliptop, w.clipbottom}),
              (std::tuple<int16_t, int16_t, int16_t, int16_t, int16_t, int16_t>{1, 2, 1, 2, 3, 4}));
}

TEST_F(Mcga, ClipRectanglesAreKeptInsideTheWindow) {
  makewindow(20, 10);
  driver::shared::setclip(-50, 500, -7, 300);
  const driver::window& w = driver::current->currentwindow();
  EXPECT_EQ((std::tuple{w.clipleft, w.clipright, w.cliptop, w.clipbottom}),
            (std::tuple<int16_t, int16_t, int16_t, int16_t>{0, 20, 0, 10}));
  // The clip has to hold for rectangles that start before the window and end far beyond it; the
  // guards checked below would show a write outside the block.
  mcga::fillrect(-100, -100, 1000, 1000, 7);
  mcga::clearwindow(9);
  std::vector<uint8_t> blob(300, 0x55);
  farptr big = makeshape(30, 10, blob);
  mcga::putshapeclipxy(big, -5, -5);
  expectguards();
  // Placed at -5, -5, the 30 by 10 shape covers all 20 columns but just its rows 5 to 9 fall
  // inside. They fill window rows 0 to 4, which are the first 100 pixels; the rest keeps the 9.
  bytes expected(200, 9);
  std::fill(expected.begin(), expected.begin() + 100, 0x55);
  EXPECT_EQ(capture().pixels, expected);
}

TEST_F(Mcga, ClearwindowFillsTheClipRectangleInWholeBytes) {
  struct testcase {
    int16_t left, right, top, bottom;
  };
  // The cases cover an odd left edge, a single column, the full window and an empty clip with left
  // equal to right, where nothing may be drawn.
  for (testcase c : {testcase{3, 8, 2, 5}, testcase{4, 5, 0, 10}, testcase{0, 20, 0, 10}, testcase{5, 5, 0, 10}}) {
    makewindow(20, 10);
    driver::shared::setclip(c.left, c.right, c.top, c.bottom);
    image expected = capture();
    for (int y = c.top; y < c.bottom; ++y)
      for (int x = c.left; x < c.right; ++x) expected.at(x, y) = 0x42;
    // A pixel is one byte, so the low byte 42h of the colour is what appears.
    mcga::clearwindow(0x1242);
    EXPECT_EQ(capture(), expected) << c.left << ".." << c.right;
    expectguards();
  }
}

TEST_F(Mcga, FlippageBeforeDrawhiddenMakesTheBackBufferAndCopiesIt) {
  // No back buffer exists until a page call needs one, and flippage has to cope with being the
  // first.
  EXPECT_TRUE(driver::shared::backbuffer().isnull());
  mcga::table.flippage();
  farptr back = driver::shared::backbuffer();
  ASSERT_FALSE(back.isnull());
  EXPECT_EQ(driver::current->currentwindow().segment, mcga::screensegment);
  // The raster is not cleared: the screen shows whatever the block held.
  driver::window d = descriptor(back);
  // capture reads the current window, so the buffer is made current for the first image and
  // drawvisible brings the screen back for the second.
  driver::shared::setwindow(back);
  image buffer = capture();
  driver::shared::drawvisible();
  EXPECT_EQ(capture(), buffer);
  (void)d;
}

TEST_F(Mcga, PagesOfTheOnePageBuild) {
  mcga::table.drawhidden();
  farptr back = driver::shared::backbuffer();
  EXPECT_EQ(driver::current->currentwindow().segment, descriptor(back).segment);
  scribble();
  image drawn = capture();
  // flippage copies the buffer to the screen and makes the screen current, so the next capture
  // reads the screen and not the buffer again.
  mcga::table.flippage();
  EXPECT_EQ(driver::current->currentwindow().segment, mcga::screensegment);
  EXPECT_EQ(capture(), drawn);
  mcga::table.drawhidden();
  EXPECT_EQ(driver::shared::backbuffer(), back);  // made once
  mcga::table.drawvisible();
  // With one page a flip is a copy, so the page number stays 0 however many flips are made.
  for (int i = 0; i < 3; ++i) mcga::table.flippage();
  EXPECT_EQ(mcga::table.displayedpage(), 0);
}

TEST_F(Mcga, CopyrectOfTheWholeScreenOntoItselfChangesNothing) {
  scribble();
  image before = capture();
  mcga::copyrect(0, 0, 320, 200, 0);
  EXPECT_EQ(capture(), before);
}

TEST_F(Mcga, ReleasewindowTakesWindowsBackNewestFirst) {
  // Both the row-table mark and the free memory must return to these values, since a window takes
  // space from each.
  uint16_t mark = pc::peek16(mcga::rowtablespace());
  uint16_t freebefore = engine::memory::freeparagraphs();
  farptr first = mcga::windowdef(16, 16, 15);
  farptr second = mcga::windowdef(17, 16, 15);
  // Row-table space is handed out and taken back as a stack, so the window made last has to go
  // first.
  engine::display::releasewindow(second);
  engine::display::releasewindow(first);
  EXPECT_EQ(pc::peek16(mcga::rowtablespace()), mark);
  EXPECT_EQ(engine::memory::freeparagraphs(), freebefore);
}

TEST_F(Mcga, ReleasingTheOlderWindowFirstEndsTheProgram) {
  farptr first = mcga::windowdef(16, 16, 15);
  mcga::windowdef(17, 16, 15);
  // The second window still lies above the first in the row-table space, so the first cannot be
  // given back yet.
  EXPECT_FATAL(engine::display::releasewindow(first), "Window Released Out of Order");
}

TEST_F(Mcga, TheDrawStateSavesAndRestoresTheCurrentWindow) {
  engine::display::drawstate saved;
  engine::display::getdrawstate(&saved);
  makewindow(8, 8);
  // The narrow clip belongs to the small window. The restored state must bring back the screen's
  // own right edge, 320, and not this 2.
  driver::shared::setclip(1, 2, 3, 4);
  engine::display::setdrawstate(&saved);
  EXPECT_EQ(driver::current->currentwindow().segment, mcga::screensegment);
  EXPECT_EQ(driver::current->currentwindow().clipright, 320);
}

}  // namespace
}  // namespace mcgatest
