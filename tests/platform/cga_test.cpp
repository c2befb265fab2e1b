// Mode 4 against bytes worked out by hand: the two banks, four pixels a byte
// with the leftmost in the top bits, the colours the colour select register
// gives them, and the BIOS teletype's cells.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "platform/video.h"
#include "tests/platform/fixture.h"

namespace {

class cgatest : public machinetest {
 protected:
  void SetUp() override {
    machinetest::SetUp();
    setvideomode(4);
  }
  static uint32_t pixel(int x, int y) { return pc::screen().pixels[static_cast<size_t>(y * 320 + x)]; }
  static void biospalette(uint8_t which, uint8_t value) {
    pc::regs r;
    r.ah = 0x0B;
    r.bh = which;
    r.bl = value;
    pc::intr(0x10, r);
  }
};

constexpr uint32_t black = 0x000000, blue = 0x0000AA, green = 0x00AA00, cyan = 0x00AAAA, red = 0xAA0000,
                   magenta = 0xAA00AA, brown = 0xAA5500, grey = 0xAAAAAA, lightgreen = 0x55FF55,
                   lightcyan = 0x55FFFF, lightred = 0xFF5555, lightmagenta = 0xFF55FF, yellow = 0xFFFF55,
                   white = 0xFFFFFF;

TEST_F(cgatest, BytesOfBothBanksBecomeFourPixelsEach) {
  struct place {
    const char* what;
    uint16_t offset;
    uint8_t value;
    int x, y;
    std::array<int, 4> colours;  // of pixels x to x + 3
  };
  const place places[] = {
      {"row 0 starts the even bank", 0x0000, 0x1B, 0, 0, {0, 1, 2, 3}},
      {"row 1 starts the odd bank", 0x2000, 0xC0, 0, 1, {3, 0, 0, 0}},
      {"row 2 follows row 0", 0x0050, 0x44, 0, 2, {1, 0, 1, 0}},
      {"row 7 in the odd bank", 0x2000 + 3 * 80 + 1, 0x27, 4, 7, {0, 2, 1, 3}},
      {"the last byte of row 199", 0x2000 + 99 * 80 + 79, 0x03, 316, 199, {0, 0, 0, 3}},
  };
  const std::array<uint32_t, 4> modeset{black, lightcyan, lightmagenta, white};
  for (const auto& p : places) {
    SCOPED_TRACE(p.what);
    pc::fill(pc::farptr(0xB800, 0), 0, 0x4000);
    pc::poke8(pc::farptr(0xB800, p.offset), p.value);
    pc::screenimage image = pc::screen();
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 200);
    int lit = 0;
    for (uint32_t c : image.pixels) lit += c != black;
    int expected = 0;
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(image.pixels[static_cast<size_t>(p.y * 320 + p.x + k)], modeset[static_cast<size_t>(p.colours[k])]);
      expected += p.colours[k] != 0;
    }
    EXPECT_EQ(lit, expected);  // nothing else on the screen
  }
}

TEST_F(cgatest, ColourSelectGivesTheBackgroundPaletteAndIntensity) {
  struct setting {
    const char* what;
    std::function<void()> set;
    std::array<uint32_t, 4> colours;
  };
  const setting settings[] = {
      {"as the mode set leaves it", [] {}, {black, lightcyan, lightmagenta, white}},
      {"palette 1 then background 0, as the game sets them",
       [] { biospalette(1, 1); biospalette(0, 0); }, {black, cyan, magenta, grey}},
      {"palette 0 then a blue background with intensity",
       [] { biospalette(1, 0); biospalette(0, 0x11); }, {blue, lightgreen, lightred, yellow}},
      {"a background keeps the palette chosen before it",
       [] { biospalette(1, 0); biospalette(0, 0x06); biospalette(1, 0xFE); }, {brown, green, red, brown}},
      {"the register written by port", [] { pc::outb(0x3D9, 0x3E); }, {yellow, lightcyan, lightmagenta, white}},
  };
  for (const auto& s : settings) {
    SCOPED_TRACE(s.what);
    setvideomode(4);
    pc::poke8(pc::farptr(0xB800, 0), 0x1B);
    s.set();
    for (int c = 0; c < 4; ++c) EXPECT_EQ(pixel(c, 0), s.colours[static_cast<size_t>(c)]) << "colour " << c;
  }
}

TEST_F(cgatest, ModeSetClearsTheSixteenKilobytesAndNoMore) {
  pc::poke8(pc::farptr(0xB800, 0x3FFF), 0xAA);
  pc::poke8(pc::farptr(0xB800, 0x4000), 0x55);
  setvideomode(4);
  EXPECT_EQ(pc::peek8(pc::farptr(0xB800, 0x3FFF)), 0);
  EXPECT_EQ(pc::peek8(pc::farptr(0xB800, 0x4000)), 0x55);
  pc::poke8(pc::farptr(0xB800, 0x3FFF), 0xAA);
  setvideomode(0x84);  // bit 7: keep the display memory
  EXPECT_EQ(pc::peek8(pc::farptr(0xB800, 0x3FFF)), 0xAA);
}

// The teletype writes whole cells: glyph bits in the colour, the rest colour
// 0, two bytes a glyph row, the rows alternating between the banks.
TEST_F(cgatest, TeletypeDrawsCellsInTheBanksAndScrolls) {
  auto cellrow = [](char c, int y, uint8_t colour) {
    uint16_t wide = 0;
    for (int x = 0; x < 8; ++x)
      if (pc::glyph(static_cast<uint8_t>(c))[static_cast<size_t>(y)] & (0x80 >> x))
        wide = static_cast<uint16_t>(wide | (colour & 3) << (14 - 2 * x));
    return wide;
  };
  auto stored = [](uint16_t offset) {
    return static_cast<uint16_t>(pc::peek8(pc::farptr(0xB800, offset)) << 8 | pc::peek8(pc::farptr(0xB800, offset + 1)));
  };
  pc::fill(pc::farptr(0xB800, 0), 0xFF, 0x4000);
  teletype("AB", 2);
  for (int y = 0; y < 8; ++y) {
    SCOPED_TRACE(y);
    uint16_t row = static_cast<uint16_t>((y & 1) * 0x2000 + (y / 2) * 80);
    EXPECT_EQ(stored(row), cellrow('A', y, 2));
    EXPECT_EQ(stored(static_cast<uint16_t>(row + 2)), cellrow('B', y, 2));
    EXPECT_EQ(stored(static_cast<uint16_t>(row + 4)), 0xFFFF);  // the next cell is left alone
  }
  for (int line = 0; line < 25; ++line) teletype("\r\n", 0);
  EXPECT_EQ(stored(0), 0xFFFF);  // the screen's other cells moved up from below
  EXPECT_EQ(stored(0x2000 + 99 * 80), 0);  // the new bottom line is cleared
}

}  // namespace
