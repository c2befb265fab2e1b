// Mode 9 against bytes worked out by hand: the four banks, two pixels a byte
// with the left one in the high nibble, the palette registers of the video
// gate array by port and by BIOS, and the BIOS teletype's cells.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "platform/video.h"
#include "tests/platform/fixture.h"

namespace {

class tandytest : public machinetest {
 protected:
  void SetUp() override {
    machinetest::SetUp();
    setvideomode(9);
  }
  static uint32_t pixel(int x, int y) { return pc::screen().pixels[static_cast<size_t>(y * 320 + x)]; }
  static void gatearray(uint8_t index, uint8_t value) {
    pc::outb(0x3DA, index);
    pc::outb(0x3DE, value);
  }
};

// The colour monitor's sixteen colours, colour 6 brown.
constexpr std::array<uint32_t, 16> monitor{0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                           0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                           0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

TEST_F(tandytest, BytesOfTheFourBanksBecomeTwoPixelsEach) {
  struct place {
    const char* what;
    uint16_t offset;
    uint8_t value;
    int x, y;
  };
  const place places[] = {
      {"row 0 starts bank 0", 0x0000, 0x1F, 0, 0},
      {"row 1 starts bank 1", 0x2000, 0x9A, 0, 1},
      {"row 3 starts bank 3", 0x6000, 0x0C, 0, 3},
      {"row 5 is the second row of bank 1", 0x2000 + 160 + 2, 0x60, 4, 5},
      {"the last byte of row 199", 0x6000 + 49 * 160 + 159, 0x7E, 318, 199},
  };
  for (const auto& p : places) {
    SCOPED_TRACE(p.what);
    pc::fill(pc::farptr(0xB800, 0), 0, 0x8000);
    pc::poke8(pc::farptr(0xB800, p.offset), p.value);
    pc::screenimage image = pc::screen();
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 200);
    EXPECT_EQ(image.pixels[static_cast<size_t>(p.y * 320 + p.x)], monitor[p.value >> 4]);
    EXPECT_EQ(image.pixels[static_cast<size_t>(p.y * 320 + p.x + 1)], monitor[p.value & 15]);
    int lit = 0;
    for (uint32_t c : image.pixels) lit += c != 0;
    EXPECT_EQ(lit, ((p.value >> 4) != 0) + ((p.value & 15) != 0));  // nothing else on the screen
  }
}

TEST_F(tandytest, PaletteRegistersColourThePixels) {
  struct setting {
    const char* what;
    std::function<void()> set;
    uint8_t pixel;      // the colour number in display memory
    uint32_t colour;    // what the monitor shows
  };
  uint8_t all[17] = {};
  for (uint8_t i = 0; i < 16; ++i) all[i] = static_cast<uint8_t>(15 - i);
  pc::write(pc::farptr(0x3000, 0), all, sizeof all);
  const setting settings[] = {
      {"the mode set gives each number its own colour", [] {}, 6, monitor[6]},
      {"a register by port", [] { gatearray(0x13, 0x0C); }, 3, monitor[12]},
      {"only the low four bits count", [] { gatearray(0x13, 0xF9); }, 3, monitor[9]},
      {"the palette mask picks the register", [] { gatearray(0x01, 0x03); }, 7, monitor[3]},
      {"one register by BIOS",
       [] {
         pc::regs r;
         r.ax = 0x1000;
         r.bl = 5;
         r.bh = 14;
         pc::intr(0x10, r);
       },
       5, monitor[14]},
      {"all registers by BIOS",
       [] {
         pc::regs r;
         r.ax = 0x1002;
         r.es = 0x3000;
         r.dx = 0;
         pc::intr(0x10, r);
       },
       1, monitor[14]},
  };
  for (const auto& s : settings) {
    SCOPED_TRACE(s.what);
    setvideomode(9);
    pc::poke8(pc::farptr(0xB800, 0), static_cast<uint8_t>(s.pixel << 4));
    s.set();
    EXPECT_EQ(pixel(0, 0), s.colour);
  }
}

TEST_F(tandytest, ModeSetClearsTheThirtyTwoKilobytesAndNoMore) {
  pc::poke8(pc::farptr(0xB800, 0x7FFF), 0xAA);
  pc::poke8(pc::farptr(0xC000, 0), 0x55);
  setvideomode(9);
  EXPECT_EQ(pc::peek8(pc::farptr(0xB800, 0x7FFF)), 0);
  EXPECT_EQ(pc::peek8(pc::farptr(0xC000, 0)), 0x55);
}

// The teletype writes whole cells, four bytes a glyph row, the rows going
// round the four banks.
TEST_F(tandytest, TeletypeDrawsCellsInTheBanksAndScrolls) {
  auto cellrow = [](char c, int y, uint8_t colour) {
    uint32_t wide = 0;
    for (int x = 0; x < 8; ++x)
      if (pc::glyph(static_cast<uint8_t>(c))[static_cast<size_t>(y)] & (0x80 >> x))
        wide |= static_cast<uint32_t>(colour & 15) << (28 - 4 * x);
    return wide;
  };
  auto stored = [](uint16_t offset) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | pc::peek8(pc::farptr(0xB800, static_cast<uint16_t>(offset + i)));
    return v;
  };
  pc::fill(pc::farptr(0xB800, 0), 0xFF, 0x8000);
  teletype("Z", 0x1B);
  for (int y = 0; y < 8; ++y) {
    SCOPED_TRACE(y);
    uint16_t row = static_cast<uint16_t>((y & 3) * 0x2000 + (y / 4) * 160);
    EXPECT_EQ(stored(row), cellrow('Z', y, 0x0B));
    EXPECT_EQ(stored(static_cast<uint16_t>(row + 4)), 0xFFFFFFFFu);  // the next cell is left alone
  }
  for (int line = 0; line < 25; ++line) teletype("\r\n", 0);
  EXPECT_EQ(stored(0), 0xFFFFFFFFu);
  EXPECT_EQ(stored(0x6000 + 49 * 160), 0u);  // the new bottom line is cleared
}

}  // namespace
