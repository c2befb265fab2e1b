// Tandy shape blits against the per-pixel model: raw shapes at even and odd
// pixels and across every clip edge (the carried nibble alone drawn too),
// packed shapes, dissolves and grabs at even pixels, keyed and scaled
// pictures in a checkerboard of their two colours.
#include "drivers/mcga/shared.h"
#include "tests/drivers/tandy/tandy.h"

namespace tandytest {
namespace {

// The stored place has an odd x, so drawing there without rounding needs the nibble shift.
constexpr int16_t hotx = 5, hoty = 2, posx = 7, posy = 9;

class Blits : public Tandy {
 protected:
  Blits() {
    // Adding the row number makes the four rows start with different values, 0, 11, 6 and 1, so a
    // row drawn from the wrong source line shows up.
    for (int i = 0; i < 6 * 4; ++i) values.push_back(static_cast<uint8_t>((i * 7 + i / 6) % 16));
    driver::current->setclip(13, 301, 6, 190);  // bytes 6 to 150: pixels 12 to 299
  }
  // The width is counted in bytes: six pixels packed in pairs make three.
  farptr shape() { return makeshape(3, 4, packed(values, 6), hotx, hoty, posx, posy); }
  bytes values;  // 6 by 4 pixels
};

TEST_F(Blits, RawShapesAtEvenAndOddPixelsAndAcrossEveryClipEdge) {
  struct place {
    const char* what;
    placing how;
    int16_t x, y;
    bool clip;
  };
  // Raw shapes are clipped at whole bytes, here pixels 12 to 299. At x = 9 the shape covers 9 to
  // 14 and shows 12 to 14; at 7 it ends at 12, so just the nibble carried into byte 6 remains. At
  // 295 it loses pixel 300, and at 293 its last pixel falls in byte 149, the last one inside. Rows
  // 196 to 199 touch each of the four banks once.
  const place places[] = {
      {"at an even pixel", placing::xy, 20, 10, false},
      {"at an odd pixel, over the banks", placing::xy, 21, 196, false},
      {"by its hotspot", placing::hot, 23 + hotx, 11 + hoty, false},
      {"at its stored odd place, not rounded", placing::pos, 0, 0, false},
      {"clipped at its stored place", placing::pos, 0, 0, true},
      {"left edge cut inside a byte", placing::xy, 9, 20, true},
      {"only the carried nibble inside the clip", placing::xy, 7, 20, true},
      {"wholly left of the clip", placing::xy, 4, 20, true},
      {"right edge ending at the clip's right byte", placing::xy, 295, 20, true},
      {"its carried nibble inside the clip's right byte", placing::xy, 293, 20, true},
      {"across the clip's top and bottom", placing::xy, 41, 188, true},
  };
  farptr s = shape();
  for (combine m : {combine::andmode, combine::copymode, combine::ormode})
    for (const auto& p : places) {
      SCOPED_TRACE(std::string(p.what) + ", mode " + std::to_string(static_cast<int>(m)));
      scribble();
      image want = capture();
      // A hotspot placement subtracts the hotspot, so x = 28 comes back to the odd pixel 23. A
      // stored placement ignores the x and y given.
      int X = p.how == placing::hot ? p.x - hotx : p.how == placing::pos ? posx : p.x;
      int Y = p.how == placing::hot ? p.y - hoty : p.how == placing::pos ? posy : p.y;
      rawmodel(want, values, 6, m, X, Y, p.clip, true);
      rawblit(m, p.how, p.clip, s, p.x, p.y);
      image got = capture();
      EXPECT_EQ(got, want) << differences(got, want);
    }
  expectguards();
}

TEST_F(Blits, AOneByteShapeAtAnOddPixelShiftsByANibble) {
  driver::current->setclip(0, 320, 0, 200);
  farptr s = makeshape(1, 1, {0x12});
  struct blit {
    combine m;
    uint8_t before[2], after[2];
  };
  // At x = 3 the byte 12h is split: 1 goes to the low nibble of byte 1 and 2 to the high nibble of
  // byte 2. The outer nibbles must survive in all three modes, so the AND case expects F1h and
  // 2Fh, not 01h and 20h.
  const blit cases[] = {{combine::copymode, {0xAB, 0xCD}, {0xA1, 0x2D}},
                        {combine::andmode, {0xFF, 0xFF}, {0xF1, 0x2F}},
                        {combine::ormode, {0x00, 0x00}, {0x01, 0x20}}};
  for (const auto& c : cases) {
    pc::write(farptr(0xB800, 1), c.before, 2);
    rawblit(c.m, placing::xy, false, s, 3, 0);
    EXPECT_EQ(pc::peek8(farptr(0xB800, 1)), c.after[0]);
    EXPECT_EQ(pc::peek8(farptr(0xB800, 2)), c.after[1]);
  }
}

TEST_F(Blits, PackedShapesAtAnOddPixelLandOnThePixelBefore) {
  driver::current->setclip(0, 320, 0, 200);
  bytes data = packed(values, 6), stream(64);
  // Packs the 12 bytes of the raw picture; the count returned sizes the block, which is the header
  // followed by the packed stream.
  int32_t n = driver::shared::packbytes(data.data(), static_cast<uint32_t>(data.size()), stream.data(), 64);
  farptr p = engine::memory::reservebytes("PACKED", driver::shapeheader + static_cast<uint32_t>(n));
  driver::shape header{3, 4, 0, 0, 0, 0, {}};
  pc::write(p, &header, sizeof header);
  pc::write(p + driver::shapeheader, stream.data(), static_cast<uint32_t>(n));
  scribble();
  driver::current->putpackedxy(p, 2, 30);
  image even = capture();
  scribble();
  // Packed shapes are not shifted: x = 3 is rounded down to 2, and the screen must match the one
  // drawn at 2.
  driver::current->putpackedxy(p, 3, 30);
  EXPECT_EQ(capture(), even);
  image want = capture();
  driver::current->setclip(13, 301, 6, 190);
  // x = 9 is rounded down to 8. The clip begins at row 6 and byte 6, so of rows 3 to 6 and pixels
  // 8 to 13 just the last byte of the last row appears, at pixels 12 and 13.
  rawmodel(want, values, 6, combine::copymode, 8, 3, true, true);
  driver::current->putpackedclipxy(p, 9, 3);
  image got = capture();
  EXPECT_EQ(got, want) << differences(got, want);
}

class Keyed : public Blits {
 protected:
  Keyed() {
    bytes map(256);
    // 37 is odd, so the 256 results all differ before entry 200 is replaced, and a wrong index
    // gives a wrong byte.
    for (int v = 0; v < 256; ++v) map[static_cast<size_t>(v)] = static_cast<uint8_t>(v * 37 + 11);
    map[200] = 0x4C;
    colours = map;
    farptr m = engine::memory::reservebytes("MAP", 256);
    pc::write(m, map.data(), 256);
    driver::current->setcolourmap(m);
    // Opens the clip again after the base class has narrowed it.
    driver::current->setclip(0, 320, 0, 200);
  }
  // Colour A (high nibble) on phase-0 left pixels and phase-1 right ones.
  uint8_t checker(uint8_t v, int x, int phase) const {
    // With the map byte 4Ch, phase 0 gives 4 at even x and Ch at odd x; phase 1 swaps them.
    return static_cast<uint8_t>(((x + phase) & 1) ? colours[v] & 15 : colours[v] >> 4);
  }
  bytes colours;
};

TEST_F(Keyed, AValueGivesItsTwoColoursAlternatelyRowByRow) {
  farptr s = makeshape(2, 2, {200, 200, 200, 200}, 0, 0, 0, 0);
  driver::current->putkeyedxy(s, 0, 0);
  EXPECT_EQ(pixel(0, 0), 4);
  EXPECT_EQ(pixel(1, 0), 0xC);
  EXPECT_EQ(pixel(0, 1), 0xC);
  EXPECT_EQ(pixel(1, 1), 4);
}

// The first drawn row's phase: the stored y, and for the unclipped blits
// the placed left edge as well.
TEST_F(Keyed, ThePhaseComesFromTheStoredRowAndTheLeftEdge) {
  bytes chunky;
  // The value 255 is transparent and leaves the screen as it was. No other entry equals it: i * 11
  // would first wrap to 255 at i = 93, and i stops at 34.
  for (int i = 0; i < 7 * 5; ++i) chunky.push_back(i % 6 == 2 ? 255 : static_cast<uint8_t>(i * 11));
  struct place {
    const char* what;
    int16_t x, y, storedy;
    bool clip;
  };
  const place places[] = {
      {"unclipped, even edge, even stored row", 20, 11, 4, false},
      {"unclipped, odd edge", 21, 11, 4, false},
      {"unclipped, odd stored row", 20, 10, 5, false},
      {"clipped: the stored row alone", 21, 11, 4, true},
      {"clipped at the pixel clip's left and top", 10, 3, 1, true},
  };
  driver::current->setclip(13, 301, 6, 190);
  for (const auto& p : places) {
    SCOPED_TRACE(p.what);
    farptr s = makeshape(7, 5, chunky, 0, 0, 0, p.storedy);
    scribble();
    image want = capture();
    // Unclipped at x = 21 with stored row 4 the sum is odd, so the phase is 1; the clipped blit at
    // the same place looks at the 4 alone and starts with 0.
    int phase = p.clip ? p.storedy & 1 : (p.storedy + p.x) & 1;
    for (int j = 0; j < 5; ++j) {
      int y = p.y + j;
      // Skipped rows do not flip the phase, because the stored row's phase belongs to the first
      // row drawn. In the last case rows 3 to 5 are cut, and row 6 starts with phase 1 as row 3
      // would have.
      if (p.clip && (y < 6 || y >= 190)) continue;
      for (int i = 0; i < 7; ++i) {
        int x = p.x + i;
        uint8_t v = chunky[static_cast<size_t>(j * 7 + i)];
        // Keyed pictures are clipped at the exact pixel, 13, and not at the byte edge, 12, as raw
        // shapes are.
        if (v != 255 && !(p.clip && (x < 13 || x >= 301))) want.at(x, y) = checker(v, x, phase);
      }
      phase ^= 1;
    }
    if (p.clip) driver::current->putkeyedclipxy(s, p.x, p.y);
    else driver::current->putkeyedxy(s, p.x, p.y);
    image got = capture();
    EXPECT_EQ(got, want) << differences(got, want);
    engine::memory::freememory(s);
  }
}

TEST_F(Keyed, ScaledPicturesTakeThePhaseOfTheirPlacedEdge) {
  bytes chunky;
  // The largest value is 23 * 9 + 1 = 208, so no pixel is the transparent 255.
  for (int i = 0; i < 6 * 4; ++i) chunky.push_back(static_cast<uint8_t>(i * 9 + 1));
  farptr s = makeshape(6, 4, chunky, 0, 0, 0, 2);
  scribble();
  image want = capture();
  // The scale 512 doubles each source pixel both ways, so 6 by 4 becomes 12 by 8. The phase adds
  // the stored row 2, the left edge 31 and the drawn row.
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 12; ++c)
      want.at(31 + c, 40 + r) = checker(chunky[static_cast<size_t>((r / 2) * 6 + c / 2)], 31 + c, (2 + 31 + r) & 1);
  driver::current->zoomshapexy(512, s, 31, 40);
  image got = capture();
  EXPECT_EQ(got, want) << differences(got, want);
}

// Each step copies one colour bit of both pixels of a byte (masks 11h, 88h,
// 44h, 22h by the row's class and the byte's place): two steps leave two
// bits of every pixel, four the whole shape at its even pixel.
TEST_F(Blits, DissolveStepsCopyOneColourBitOfEveryPixelEach) {
  driver::current->setclip(0, 320, 0, 200);
  farptr ones = makeshape(3, 13, bytes(39, 0xFF));
  pc::fill(farptr(0xB800, 0), 0, 0x8000);
  driver::current->dissolvexy(ones, 0, 21, 40);
  driver::current->dissolvexy(ones, 1, 21, 40);
  for (int j = 0; j < 13; ++j)
    for (int k = 0; k < 3; ++k) {
      // Two successive steps join neighbouring masks of the cycle: 11h with 88h gives 99h, 88h
      // with 44h gives CCh, 44h with 22h gives 66h and 22h with 11h gives 33h. Pixel 21 lies in
      // byte 10 of the row.
      uint8_t b = pc::peek8(farptr(0xB800, static_cast<uint16_t>(rowstart(40 + j) + 10 + k)));
      EXPECT_TRUE(b == 0x99 || b == 0xCC || b == 0x66 || b == 0x33) << j << "," << k << ": " << int{b};
    }
  bytes data;
  for (int i = 0; i < 3 * 13; ++i) data.push_back(static_cast<uint8_t>(i * 53 + 7));
  farptr s = makeshape(3, 13, data);
  scribble();
  // Each step copies its own bit, so the order of the steps must not matter. The result equals a
  // plain blit at 20, since dissolves round the odd x down.
  for (uint16_t step : {3, 0, 2, 1}) driver::current->dissolvexy(s, step, 21, 40);
  image dissolved = capture();
  scribble();
  driver::current->putshapexy(s, 20, 40);
  EXPECT_EQ(capture(), dissolved);
}

TEST_F(Blits, GrabbedBytesComeFromTheEvenPixel) {
  driver::current->setclip(0, 320, 0, 200);
  scribble();
  image screen = capture();
  farptr s = makeshape(3, 5, bytes(15, 0));
  // The pixels are read from byte 11, which starts at pixel 22, while the shape's stored x keeps
  // the 23 that was asked for.
  driver::current->getshapexy(s, 23, 97);
  EXPECT_EQ(pc::peek16(s + 8), 23);
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(pc::peek8(pc::huge(s, driver::shapeheader + j * 3 + i)),
                pc::peek8(farptr(0xB800, static_cast<uint16_t>(rowstart(97 + j) + 11 + i))));
  scribble();
  // The picture goes back at 22, where its bytes came from; at 23 a raw blit would shift it by one
  // pixel.
  driver::current->putshapexy(s, 22, 97);
  EXPECT_EQ(capture(), screen);
}

}  // namespace
}  // namespace tandytest
