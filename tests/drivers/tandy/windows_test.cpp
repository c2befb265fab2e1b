// The Tandy screen and windows: mode set-up, the four banks, clearing,
// windows, pixels and rectangles against the per-pixel model or bytes worked
// out by hand, and the start-up's colour words and memory.
#include "drivers/mcga/colourtables.h"
#include "engine/display.h"
#include "platform/video.h"
#include "tests/drivers/tandy/tandy.h"

namespace tandytest {
namespace {

TEST_F(Tandy, InitvideoSetsModeNineWithEveryColourItsOwn) {
  EXPECT_EQ(pc::videomode(), 9);
  EXPECT_EQ(pc::peek16(farptr(pc::biosdata, pc::bda::equipment)) & 0x30, 0x10);
  const driver::window& w = now();
  EXPECT_EQ(w.segment, 0xB800);
  EXPECT_EQ(w.bytesperrow, 160);
  EXPECT_EQ(w.cliprightbyte, 160);
  EXPECT_EQ(w.clipright, 320);
  // The high nibble is the left pixel, so 6Eh shows colour 6 and then colour 14.
  pc::poke8(farptr(0xB800, 0), 0x6E);
  pc::screenimage shown = pc::screen();
  EXPECT_EQ(shown.pixels[0], 0xAA5500u);  // brown
  EXPECT_EQ(shown.pixels[1], 0xFFFF55u);  // yellow
}

TEST_F(Tandy, StartupGivesTheMaterialsColourWordsAndLeavesMemoryToDos) {
  const driver::entries& d = *driver::current;
  EXPECT_EQ(d.colours.materialcolour[25], 0x6666);
  EXPECT_EQ(d.colours.materialsecond[26], 0x4444);
  for (int i = 0; i < driver::materialcount; ++i) {
    // A colour is repeated in all four nibbles of its word, so 6 becomes 6666h and a fill gets the
    // same colour whichever nibble it writes.
    EXPECT_EQ(d.colours.materialcolour[i], driver::colourdata::ega.materialcolour[i] * 0x1111) << i;
    EXPECT_EQ(d.colours.materialsecond[i], driver::colourdata::ega.materialsecond[i] * 0x1111) << i;
    EXPECT_EQ(d.colours.materialkind[i], driver::colourdata::ega.materialkind[i]) << i;
  }
  // Spreading the words a second time would turn 6666h into 92C6h, so initvideo must not multiply
  // values it has already spread.
  driver::current->initvideo();  // a second start-up keeps the words
  EXPECT_EQ(d.colours.materialcolour[25], 0x6666);
  EXPECT_EQ(d.startup.sparememory, 0x400);
  EXPECT_EQ(d.colours.logicalcolours[4], 0x5555);
  EXPECT_EQ(d.colours.colourcount, 16);
}

TEST_F(Tandy, ClearscreenFillsTheFourBanksAndNoMore) {
  pc::fill(farptr(0xB800, 0), 0x77, 0x8000);
  // The word is stored low byte first: even offsets get 34h and odd ones 12h. A bank holds 50 rows
  // of 160 bytes, so the fill ends at offset 7999 and the 192 bytes behind it keep their 77h.
  driver::current->clearscreen(0x1234);
  for (uint16_t bank : {0x0000, 0x2000, 0x4000, 0x6000}) {
    EXPECT_EQ(pc::peek8(farptr(0xB800, bank)), 0x34);
    EXPECT_EQ(pc::peek8(farptr(0xB800, static_cast<uint16_t>(bank + 7999))), 0x12);
    EXPECT_EQ(pc::peek8(farptr(0xB800, static_cast<uint16_t>(bank + 8000))), 0x77);
  }
}

TEST_F(Tandy, ClearwindowIsTheCgasInWholeBytes) {
  scribble();
  image want = capture();
  driver::current->setclip(3, 22, 3, 9);
  for (int y = 3; y < 9; ++y)
    for (int x = 2; x < 22; ++x) want.at(x, y) = areapixel(0x9A5B, x, y);
  driver::current->clearwindow(0x9A5B);
  image got = capture();
  EXPECT_EQ(got, want) << differences(got, want);
}

TEST_F(Tandy, WindowdefCountsTwoPixelsAByte) {
  uint16_t before = engine::memory::freeparagraphs();
  farptr win = driver::current->windowdef(320, 200, 15);
  driver::window d = descriptor(win);
  // 320 by 200 pixels take 32000 bytes; with the 16-byte header that is 2001 paragraphs, and the
  // block has one more.
  EXPECT_EQ(before - engine::memory::freeparagraphs(), (32000 + 16) / 16 + 1);
  EXPECT_EQ(d.bytesperrow, 160);
  EXPECT_EQ(d.cliprightbyte, 160);
  EXPECT_EQ(d.clipright, 320);
  // The window's block was reserved last, so it is the one at the top of those in use.
  engine::memory::memoryslot block = engine::memory::slot(engine::memory::arena().inusetop);
  EXPECT_EQ(std::string(block.name, 10), "TDY WINDOW");
  engine::display::releasewindow(win);
}

TEST_F(Tandy, PixelsTakeTheColoursLowNibbleInTheirHalfOfTheByte) {
  struct plot {
    const char* what;
    int16_t x, y;
    uint16_t colour;
    uint8_t before, after;
    uint16_t offset;
  };
  const plot cases[] = {
      {"the right pixel keeps the left", 1, 0, 0x5555, 0x9A, 0x95, 0},
      {"the left pixel keeps the right", 0, 0, 0x5555, 0x9A, 0x5A, 0},
      {"row 5 starts at 2000h + 160", 2, 5, 0x000C, 0x00, 0xC0, 0x2000 + 160 + 1},
      {"row 199 in the fourth bank", 319, 199, 0x0003, 0xFF, 0xF3, 0x6000 + 49 * 160 + 159},
  };
  for (const auto& p : cases) {
    SCOPED_TRACE(p.what);
    pc::poke8(farptr(0xB800, p.offset), p.before);
    driver::current->plotpixel(p.x, p.y, p.colour);
    EXPECT_EQ(pc::peek8(farptr(0xB800, p.offset)), p.after);
  }
}

TEST_F(Tandy, PlotpixelClipsByByteColumn) {
  scribble();
  image want = capture();
  driver::current->setclip(5, 311, 5, 190);  // bytes 2 to 155: pixels 4 to 309
  want.at(4, 20) = 7;
  want.at(309, 20) = 7;
  // Clipping goes by byte, so 4 is drawn although the clip starts at 5, and 310 is refused
  // although the clip ends at 311. An x of -1 must not reach the byte in front of the row.
  for (int16_t x : {3, 4, 309, 310, -1}) driver::current->plotpixel(x, 20, word(7));
  // Rows are clipped exactly: row 4 lies just above the top edge and stays unchanged.
  driver::current->plotpixel(50, 4, word(7));
  image got = capture();
  EXPECT_EQ(got, want) << differences(got, want);
}

TEST_F(Tandy, RectanglesAreCutAtWholeBytesAndFilledToTheNibble) {
  struct rect {
    const char* what;
    int16_t x, y, w, h;
    bool clip;
  };
  const rect cases[] = {
      {"the low nibble of byte 0 and the high nibble of byte 1", 1, 0, 2, 1, false},
      {"one pixel", 7, 3, 1, 3, false},
      {"from an odd to an even edge over banks", 3, 1, 10, 6, false},
      {"across the clip's left byte", 0, 20, 20, 6, true},
      {"across the clip's right byte and bottom", 300, 185, 20, 20, true},
  };
  for (bool exclusive : {false, true})
    for (const auto& r : cases) {
      SCOPED_TRACE(std::string(r.what) + (exclusive ? " (xor)" : " (fill)"));
      // The round before left the narrow clip set, so it is opened again before the screen is
      // filled and captured.
      driver::current->setclip(0, 320, 0, 200);
      scribble();
      image want = capture();
      // The narrow clip is set for the unclipped entries as well, which must ignore it: their
      // cases lie at rows 0, 1 and 3, partly or wholly above the clip's top.
      driver::current->setclip(5, 311, 5, 190);
      // The clip's 5 and 311 act as 4 and 310, the edges of the bytes that hold them, while top
      // and bottom stay exact. The last case therefore shrinks from 20 by 20 to 10 by 5.
      int left = r.clip ? 4 : 0, right = r.clip ? 310 : 320, top = r.clip ? 5 : 0, bottom = r.clip ? 190 : 200;
      for (int y = std::max<int>(r.y, top); y < std::min<int>(r.y + r.h, bottom); ++y)
        for (int x = std::max<int>(r.x, left); x < std::min<int>(r.x + r.w, right); ++x)
          want.at(x, y) = exclusive ? static_cast<uint8_t>(want.at(x, y) ^ 0xB) : 0xB;
      auto entry = exclusive ? (r.clip ? driver::current->xorrect : driver::current->xorrectnc)
                             : (r.clip ? driver::current->fillrect : driver::current->fillrectnc);
      entry(r.x, r.y, r.w, r.h, word(0xB));
      image got = capture();
      EXPECT_EQ(got, want) << differences(got, want);
    }
  driver::current->setclip(0, 320, 0, 200);
  pc::fill(farptr(0xB800, 0), 0, 2);
  // Pixels 1 and 2 lie in different bytes, so each byte gets one nibble and keeps a zero in the
  // other.
  driver::current->fillrect(1, 0, 2, 1, word(0xE));
  EXPECT_EQ(pc::peek8(farptr(0xB800, 0)), 0x0E);
  EXPECT_EQ(pc::peek8(farptr(0xB800, 1)), 0xE0);
}

TEST_F(Tandy, SetfontcoloursKeepsFourBits) {
  farptr f = engine::memory::reservebytes("FONT", 600);
  driver::current->setfont(f);
  // Both 31 and 255 have all four low bits set, so each is stored as 15. The colours are the first
  // two words of the font.
  driver::current->setfontcolours(31, 255);
  EXPECT_EQ(pc::peek16(f), 15);
  EXPECT_EQ(pc::peek16(f + 2), 15);
}

}  // namespace
}  // namespace tandytest
