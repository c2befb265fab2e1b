/*
 * Drives the machine's video side through BIOS interrupt 10h, the VGA ports and display memory,
 * then reads the effect back from the BIOS data area, memory, the DAC or the rendered screen. The
 * tests share the machine fixture, and apart from the retrace test each sets a video mode first,
 * since that decides the memory layout and the picture size.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/video.h"
#include "tests/platform/fixture.h"

using videotest = machinetest;

namespace {

// Reads display memory directly, so it fits mode 13h alone: one byte a pixel, 320 bytes a row. The
// last pixel's offset, 199 * 320 + 319 = 63999, still fits in 16 bits.
int pixelsof(uint8_t colour, int x0, int y0, int width, int height) {
  int count = 0;
  for (int y = y0; y < y0 + height; ++y)
    for (int x = x0; x < x0 + width; ++x)
      count += pc::peek8(pc::farptr(0xA000, static_cast<uint16_t>(y * 320 + x))) == colour;
  return count;
}

}  // namespace

TEST_F(videotest, ModeSetUpdatesTheBiosAndGetModeReportsIt) {
  struct mode {
    uint8_t number, columns;
    uint16_t crtport;
  };
  // Mode 0x0D has to stay last: the check after the loop expects it to survive the refused mode
  // set.
  const mode modes[] = {{0x13, 40, 0x3D4}, {0x03, 80, 0x3D4}, {0x07, 80, 0x3B4},
                        {0x04, 40, 0x3D4}, {0x09, 40, 0x3D4}, {0x0D, 40, 0x3D4}};
  for (const auto& m : modes) {
    SCOPED_TRACE(int{m.number});
    setvideomode(m.number);
    pc::regs r;
    r.ah = 0x0F;
    pc::intr(0x10, r);
    EXPECT_EQ(r.al, m.number);
    EXPECT_EQ(r.ah, m.columns);
    EXPECT_EQ(pc::peek8(pc::farptr(pc::biosdata, pc::bda::videomode)), m.number);
    EXPECT_EQ(pc::peek16(pc::farptr(pc::biosdata, pc::bda::crtport)), m.crtport);
  }
  setvideomode(0x55);  // no such mode: nothing changes
  EXPECT_EQ(pc::videomode(), 0x0D);
}

TEST_F(videotest, TeletypeDrawsGlyphsInModeThirteen) {
  setvideomode(0x13);
  EXPECT_EQ(pixelsof(0, 0, 0, 320, 200), 64000);
  teletype("HI", 15);
  EXPECT_GT(pixelsof(15, 0, 0, 8, 8), 10);   // H in the first cell
  EXPECT_GT(pixelsof(15, 8, 0, 8, 8), 5);    // I in the second
  EXPECT_EQ(pixelsof(15, 16, 0, 304, 200), 0);
  teletype("\r\nA", 4);
  EXPECT_GT(pixelsof(4, 0, 8, 8, 8), 10);    // next line, first column
  // Writing past the last line scrolls the screen up by one text line.
  for (int line = 0; line < 24; ++line) teletype("\r\n", 0);
  EXPECT_GT(pixelsof(4, 0, 0, 8, 8), 10);
  EXPECT_EQ(pixelsof(15, 0, 0, 320, 200), 0);
}

TEST_F(videotest, TeletypeWritesTextMemoryInTextModes) {
  setvideomode(0x03);
  teletype("ok\r\nno\b!", 0);
  // A text cell is the character in the low byte and its attribute in the high byte; the attribute
  // stays 7 although colour 0 was passed.
  EXPECT_EQ(pc::peek16(pc::farptr(0xB800, 0)), 0x0700 | 'o');
  EXPECT_EQ(pc::peek8(pc::farptr(0xB800, 2)), 'k');
  EXPECT_EQ(pc::peek8(pc::farptr(0xB800, 160)), 'n');
  EXPECT_EQ(pc::peek8(pc::farptr(0xB800, 162)), '!');
}

TEST_F(videotest, DacTakesSixBitColoursByBiosAndByPort) {
  setvideomode(0x13);
  pc::regs one;
  one.ax = 0x1010;
  one.bx = 5;
  one.dh = 63;
  one.ch = 32;
  one.cl = 0xFF;  // only six bits are kept
  pc::intr(0x10, one);
  EXPECT_EQ(pc::dacregister(5), (std::array<uint8_t, 3>{63, 32, 63}));

  const uint8_t table[] = {1, 2, 3, 4, 5, 6};
  pc::write(pc::farptr(0x3000, 0), table, sizeof table);
  pc::regs block;
  block.ax = 0x1012;
  block.bx = 254;
  block.cx = 2;
  block.es = 0x3000;
  pc::intr(0x10, block);
  // The block starts at register 254, so the first three table bytes go there and the second three
  // to 255.
  EXPECT_EQ(pc::dacregister(255), (std::array<uint8_t, 3>{4, 5, 6}));

  pc::outb(0x3C8, 7);
  for (uint8_t v : {10, 20, 30}) pc::outb(0x3C9, v);
  EXPECT_EQ(pc::dacregister(7), (std::array<uint8_t, 3>{10, 20, 30}));
  // Port 3C7 sets the index for reading as 3C8 does for writing; the first read then gives red.
  pc::outb(0x3C7, 7);
  EXPECT_EQ(pc::inb(0x3C9), 10);
}

TEST_F(videotest, RetraceBitComesAndGoes) {
  int changes = 0;
  bool last = pc::inb(0x3DA) & 8;
  for (int poll = 0; poll < 200; ++poll) {
    bool now = pc::inb(0x3DA) & 8;
    changes += now != last;
    last = now;
  }
  // Four changes mean at least two whole retrace cycles within 200 polls, so time must pass
  // through the port reads themselves.
  EXPECT_GE(changes, 4);
}

TEST_F(videotest, ScreenshotIsAValidPng) {
  setvideomode(0x13);
  pc::fill(pc::farptr(0xA000, 0), 1, 320);
  std::filesystem::path file = folder / "shot.png";
  ASSERT_TRUE(pc::savescreenshot(file));
  std::ifstream in(file, std::ios::binary);
  std::string head(24, '\0');
  in.read(head.data(), 24);
  EXPECT_EQ(head.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(head.substr(12, 4), "IHDR");
  // Width and height are big-endian, 0x0140 and 0xC8. The explicit length 8 is needed because the
  // literal contains zero bytes.
  EXPECT_EQ(head.substr(16, 8), std::string("\0\0\x01\x40\0\0\0\xc8", 8));  // 320 x 200
  EXPECT_FALSE(pc::savescreenshot(folder / "no" / "such" / "shot.png"));
}

TEST_F(videotest, ScreenShowsTheDacColours) {
  setvideomode(0x13);
  pc::regs one;
  one.ax = 0x1010;
  one.bx = 9;
  one.dh = 63;
  pc::intr(0x10, one);
  pc::poke8(pc::farptr(0xA000, 321), 9);
  pc::screenimage image = pc::screen();
  ASSERT_EQ(image.width, 320);
  EXPECT_EQ(image.pixels[321], 0xFF0000u);
  setvideomode(0x03);
  EXPECT_EQ(pc::screen().width, 640);
}
