// The planar EGA memory against register sequences worked out by hand: each
// write mode and function, set/reset, rotation, the bit mask and the latches,
// and what the monitor shows from the CRT controller's start address on.
#include <gtest/gtest.h>

#include <array>

#include "platform/ega.h"
#include "platform/video.h"
#include "tests/platform/fixture.h"

namespace {

using planes = std::array<uint8_t, 4>;

class egatest : public machinetest {
 protected:
  void SetUp() override {
    machinetest::SetUp();
    setvideomode(0x0D);
  }
  static void graphics(uint8_t index, uint8_t value) { pc::outw(0x3CE, static_cast<uint16_t>(index | value << 8)); }
  static void mapmask(uint8_t value) { pc::outw(0x3C4, static_cast<uint16_t>(0x02 | value << 8)); }
  static void crtc(uint8_t index, uint8_t value) { pc::outw(0x3D4, static_cast<uint16_t>(index | value << 8)); }
  static void put(uint16_t offset, planes values) {
    for (int p = 0; p < 4; ++p) pc::ega().plane[p][offset] = values[p];
  }
  static planes at(uint16_t offset) {
    planes v;
    for (int p = 0; p < 4; ++p) v[p] = pc::ega().plane[p][offset];
    return v;
  }
};

// Before each case offset 100h holds these planes and a read there has loaded
// them into the latches; the write goes to the case's offset.
constexpr planes loaded = {0x0F, 0xF0, 0x3C, 0xAA};

TEST_F(egatest, WritesCombineDataSetResetAndLatchesByModeFunctionAndMasks) {
  struct writecase {
    const char* what;
    uint8_t mapmask, mode, datarotate, setreset, enable, bitmask, value;
    uint16_t offset;
    planes expected;
  };
  const writecase cases[] = {
      {"replace", 0x0F, 0, 0x00, 0, 0, 0xFF, 0x5A, 0x100, {0x5A, 0x5A, 0x5A, 0x5A}},
      {"map mask planes 0 and 2", 0x05, 0, 0x00, 0, 0, 0xFF, 0x5A, 0x100, {0x5A, 0xF0, 0x5A, 0xAA}},
      {"rotated right by 4", 0x0F, 0, 0x04, 0, 0, 0xFF, 0x5A, 0x100, {0xA5, 0xA5, 0xA5, 0xA5}},
      {"rotated right by 3", 0x0F, 0, 0x03, 0, 0, 0xFF, 0x81, 0x100, {0x30, 0x30, 0x30, 0x30}},
      {"set/reset on every plane", 0x0F, 0, 0x00, 0x0A, 0x0F, 0xFF, 0x5A, 0x100, {0x00, 0xFF, 0x00, 0xFF}},
      {"set/reset on planes 0 and 1", 0x0F, 0, 0x00, 0x01, 0x03, 0xFF, 0x5A, 0x100, {0xFF, 0x00, 0x5A, 0x5A}},
      {"AND", 0x0F, 0, 0x08, 0, 0, 0xFF, 0x3C, 0x100, {0x0C, 0x30, 0x3C, 0x28}},
      {"OR", 0x0F, 0, 0x10, 0, 0, 0xFF, 0x3C, 0x100, {0x3F, 0xFC, 0x3C, 0xBE}},
      {"XOR", 0x0F, 0, 0x18, 0, 0, 0xFF, 0x3C, 0x100, {0x33, 0xCC, 0x00, 0x96}},
      {"bit mask keeps the latched bits", 0x0F, 0, 0x00, 0, 0, 0x0F, 0x00, 0x100, {0x00, 0xF0, 0x30, 0xA0}},
      {"bit mask 0 stores the latches elsewhere", 0x0F, 0, 0x00, 0, 0, 0x00, 0x77, 0x300, {0x0F, 0xF0, 0x3C, 0xAA}},
      {"write mode 2", 0x0F, 2, 0x00, 0, 0, 0xFF, 0x05, 0x100, {0xFF, 0x00, 0xFF, 0x00}},
      {"write mode 2 under a bit mask", 0x0F, 2, 0x00, 0, 0, 0x81, 0x0E, 0x100, {0x0E, 0xF1, 0xBD, 0xAB}},
      {"write mode 2 XOR", 0x0F, 2, 0x18, 0, 0, 0xFF, 0x0F, 0x100, {0xF0, 0x0F, 0xC3, 0x55}},
      {"write mode 2 ignores the rotation", 0x0F, 2, 0x05, 0, 0, 0xFF, 0x01, 0x100, {0xFF, 0x00, 0x00, 0x00}},
      {"write mode 1 copies the latches", 0x0B, 1, 0x18, 0x0F, 0x0F, 0x00, 0x00, 0x200, {0x0F, 0xF0, 0x00, 0xAA}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    put(0x100, loaded);
    put(0x200, {});
    put(0x300, {});
    pc::ega().read(0x100);
    mapmask(c.mapmask);
    graphics(pc::egaregister::mode, c.mode);
    graphics(pc::egaregister::datarotate, c.datarotate);
    graphics(pc::egaregister::setreset, c.setreset);
    graphics(pc::egaregister::enablesetreset, c.enable);
    graphics(pc::egaregister::bitmask, c.bitmask);
    pc::ega().write(c.offset, c.value);
    EXPECT_EQ(at(c.offset), c.expected);
  }
}

TEST_F(egatest, AStringStoreIsItsWritesOneAfterAnother) {
  // The latches stay as the last read left them, across the end of the planes too.
  for (uint16_t offset : {uint16_t{0x10}, uint16_t{0xFFFC}}) {
    put(0x100, loaded);
    pc::ega().read(0x100);
    graphics(pc::egaregister::datarotate, pc::egaregister::xorlatch);
    graphics(pc::egaregister::bitmask, 0x3C);
    mapmask(0x0D);
    pc::ega().store(offset, 9, 0x96);
    const planes expected = {0x1B, 0x00, 0x28, 0xBE};  // XOR under the mask, the latches outside it
    for (int i = 0; i < 9; ++i) EXPECT_EQ(at(static_cast<uint16_t>(offset + i)), expected) << offset << "+" << i;
    EXPECT_EQ(at(static_cast<uint16_t>(offset + 9)), planes{});
    for (int i = 0; i < 9; ++i) put(static_cast<uint16_t>(offset + i), {});
  }
}

TEST_F(egatest, EveryReadLoadsTheLatchesAndReturnsTheSelectedPlane) {
  put(0x10, {0x11, 0x22, 0x33, 0x44});
  put(0x20, {0x55, 0x66, 0x77, 0x88});
  for (uint8_t p = 0; p < 4; ++p) {
    graphics(pc::egaregister::readmap, p);
    EXPECT_EQ(pc::ega().read(0x10), 0x11 * (p + 1));
  }
  pc::ega().read(0x20);  // the later read's latches stand
  graphics(pc::egaregister::mode, 1);
  pc::ega().write(0x30, 0);
  EXPECT_EQ(at(0x30), (planes{0x55, 0x66, 0x77, 0x88}));
}

TEST_F(egatest, WordOutputsAreTheTwoByteOutputs) {
  pc::outw(0x3CE, 0x4208);
  pc::outb(0x3CE, 0x05);
  pc::outb(0x3CF, 0x02);
  pc::outw(0x3C4, 0x0902);
  pc::outb(0x3CE, 0x08);
  EXPECT_EQ(pc::inb(0x3CF), 0x42);
  EXPECT_EQ(pc::ega().graphics[pc::egaregister::mode], 0x02);
  EXPECT_EQ(pc::ega().sequencer[pc::egaregister::mapmask], 0x09);
}

TEST_F(egatest, ModeSetPutsTheRegistersBackAndClearsThePlanesUnlessAsked) {
  graphics(pc::egaregister::mode, 2);
  graphics(pc::egaregister::bitmask, 0x11);
  mapmask(0x03);
  put(0x1234, {1, 2, 3, 4});
  setvideomode(0x8D);  // bit 7: keep the display memory
  EXPECT_EQ(at(0x1234), (planes{1, 2, 3, 4}));
  EXPECT_EQ(pc::ega().graphics[pc::egaregister::mode], 0);
  EXPECT_EQ(pc::ega().graphics[pc::egaregister::bitmask], 0xFF);
  EXPECT_EQ(pc::ega().sequencer[pc::egaregister::mapmask], 0x0F);
  setvideomode(0x0D);
  EXPECT_EQ(at(0x1234), planes{});
}

// Pixel 0 of a byte is its top bit; its colour is the bit of each plane.
void setpixel(uint16_t offset, int bit, uint8_t colour) {
  for (int p = 0; p < 4; ++p) {
    uint8_t& b = pc::ega().plane[p][offset];
    b = static_cast<uint8_t>((colour >> p & 1) ? (b | (0x80 >> bit)) : (b & ~(0x80 >> bit)));
  }
}

TEST_F(egatest, TheMonitorShowsThePageAtTheStartAddressInTheTwoHundredLineColours) {
  setpixel(0x0000, 0, 12);  // pixel (0, 0) of page 0: light red
  setpixel(0x0001, 1, 9);   // pixel (9, 0): light blue
  setpixel(0x2000, 0, 6);   // pixel (0, 0) of page 1: brown
  setpixel(0x2000 + 40, 0, 8);  // (0, 1) at 40 bytes a row: dark grey
  setpixel(0x2000 + 80, 0, 15);  // (0, 1) at 80 bytes a row: white
  pc::screenimage image = pc::screen();
  ASSERT_EQ(image.width, 320);
  EXPECT_EQ(image.pixels[0], 0xFF5555u);
  EXPECT_EQ(image.pixels[9], 0x5555FFu);
  crtc(pc::egaregister::starthigh, 0x20);
  image = pc::screen();
  EXPECT_EQ(image.pixels[0], 0xAA5500u);
  EXPECT_EQ(image.pixels[320], 0x555555u);
  crtc(pc::egaregister::offset, 40);
  EXPECT_EQ(pc::screen().pixels[320], 0xFFFFFFu);

  uint8_t registers[17] = {};
  registers[6] = 0x01;  // colour 6 now shows blue
  pc::write(pc::farptr(0x3000, 0), registers, sizeof registers);
  pc::regs all;
  all.ax = 0x1002;
  all.es = 0x3000;
  pc::intr(0x10, all);
  EXPECT_EQ(pc::screen().pixels[0], 0x0000AAu);
}

TEST_F(egatest, TeletypeWritesItsCellsOnTheBiosPage) {
  pc::poke16(pc::farptr(pc::biosdata, pc::bda::pagestart), 0x2000);
  crtc(pc::egaregister::starthigh, 0x20);
  setpixel(0x2000 + 3 * 40, 7, 4);  // a pixel the cell covers becomes colour 0
  pc::regs r;
  r.ah = 0x0E;
  r.al = 'H';
  r.bl = 14;
  pc::intr(0x10, r);
  auto rows = pc::glyph('H');
  pc::screenimage image = pc::screen();
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      bool set = rows[static_cast<size_t>(y)] & (0x80 >> x);
      EXPECT_EQ(image.pixels[static_cast<size_t>(y * 320 + x)], set ? 0xFFFF55u : 0u) << x << "," << y;
    }
  EXPECT_EQ(at(0x0000), planes{});  // page 0 untouched
}

}  // namespace
