// CGA shape blits against the per-pixel model: raw shapes at every place in
// a byte, clipped at whole bytes on each side and across the banks; packed
// shapes at byte columns; keyed and scaled pictures through the colour-map
// tables by row and column parity; the dissolve's classes; the grab.
#include <functional>

#include "drivers/cga/cga.h"
#include "drivers/mcga/shared.h"
#include "tests/drivers/cga/cga.h"

namespace cgatest {
namespace {

// The stored x of 7 is off a byte boundary on purpose, so rounding it down to 4 shows. The clip's
// 13 and 301 are too, so cutting at whole bytes (pixels 12 to 299) differs from cutting at pixels
// (13 to 300).
constexpr int16_t hotx = 5, hoty = 2, posx = 7, posy = 9;
constexpr int16_t clipleft = 13, clipright = 301, cliptop = 6, clipbottom = 190;  // bytes 3 to 75

class Blits : public Cga {
 protected:
  Blits() {
    // Row 0 runs 0, 3, 2, 1 and repeats, and each row starts one colour higher than the last (row
    // 1 is 1, 0, 3, 2). A slip of one to three pixels or rows therefore changes the picture.
    for (int i = 0; i < 12 * 4; ++i) values.push_back(static_cast<uint8_t>((i * 7 + i / 12) % 4));
  }
  farptr shape() { return makeshape(3, 4, packed(values, 12), hotx, hoty, posx, posy); }

  // With the clip rectangle of the tests set.
  void model(image& want, combine m, int X, int Y, bool clip) const {
    rawmodel(want, values, 12, m, X, Y, clip, false);
  }

  bytes values;  // 12 by 4 pixels
};

TEST_F(Blits, RawShapesAtEveryPlaceInAByteAndAcrossEveryClipEdge) {
  struct place {
    const char* what;
    placing how;
    int16_t x, y;
    bool clip;
  };
  // The clipped places sit around the clip's bytes 3 to 75. At x = 1 the shape's own bytes are 0
  // to 2 and only the pixel carried into byte 3 can show; at x = 289 they are 72 to 74 and the
  // carried pixel falls in byte 75, outside; at x = 286 the carried pixels land in byte 74 and
  // stay.
  const place places[] = {
      {"at a whole byte", placing::xy, 20, 10, false},
      {"one pixel into a byte", placing::xy, 21, 11, false},
      {"two pixels into a byte", placing::xy, 22, 10, false},
      {"three pixels into a byte, by its hotspot", placing::hot, 23 + hotx, 11 + hoty, false},
      {"at its stored place, rounded down to the byte", placing::pos, 0, 0, false},
      {"at its stored place, clipped: not rounded", placing::pos, 0, 0, true},
      {"across the banks at the bottom", placing::xy, 301, 196, false},
      {"inside the clip", placing::xy, 150, 100, true},
      {"left edge cut inside a byte", placing::xy, 6, 20, true},
      {"its whole bytes end at the clip's left byte", placing::xy, 1, 20, true},
      {"wholly left of the clip", placing::xy, 0, 20, true},
      {"right edge ending at the clip's right byte", placing::xy, 289, 20, true},
      {"its carried pixels inside the clip's right byte", placing::hot, 286 + hotx, 20 + hoty, true},
      {"across the clip's top", placing::xy, 41, 4, true},
      {"across the clip's bottom", placing::xy, 42, 188, true},
      {"above the window", placing::xy, -7, -10, true},
  };
  farptr s = shape();
  for (combine m : {combine::andmode, combine::copymode, combine::ormode})
    for (const auto& p : places) {
      SCOPED_TRACE(std::string(p.what) + ", mode " + std::to_string(static_cast<int>(m)));
      // The previous pass left the narrow clip set, so it is opened to the whole screen before the
      // background is laid again.
      driver::current->setclip(0, 320, 0, 200);
      scribble();
      image want = capture();
      // Each way of placing is reduced to the left edge and top row the model works with: a
      // hotspot is subtracted, so 23 + 5 comes back to 23, and a stored place ignores the x and y
      // given.
      int X = p.how == placing::hot ? p.x - hotx : p.how == placing::pos ? posx : p.x;
      int Y = p.how == placing::hot ? p.y - hoty : p.how == placing::pos ? posy : p.y;
      // Only the unclipped blit at the stored place rounds, here from 7 down to 4; the clipped one
      // keeps all of 7 and shifts the shape.
      if (p.how == placing::pos && !p.clip) X &= ~3;
      // The model expects the tests' clip to be set already, so this must come before it as well
      // as before the blit.
      driver::current->setclip(clipleft, clipright, cliptop, clipbottom);
      model(want, m, X, Y, p.clip);
      rawblit(m, p.how, p.clip, s, p.x, p.y);
      image got = capture();
      EXPECT_EQ(got, want) << differences(got, want);
    }
  expectguards();
}

TEST_F(Blits, AOneByteShapeTwoPixelsIntoAByteTouchesTwoBytes) {
  pc::fill(farptr(0xB800, 0), 0xFF, 2);
  farptr s = makeshape(1, 1, {0x6D});  // pixels 1, 2, 3, 1
  driver::current->putshapexy(s, 2, 0);
  // 6Dh is 01 10 11 01. Two pixels on, its first half fills the low bits of byte 0 (11 11 01 10,
  // F6h) and its second half the high bits of byte 1 (11 01 11 11, DFh), with the ones of the
  // background kept around it.
  EXPECT_EQ(pc::peek8(farptr(0xB800, 0)), 0xF6);
  EXPECT_EQ(pc::peek8(farptr(0xB800, 1)), 0xDF);
  driver::current->andshapexy(s, 2, 0);  // AND fills with ones beside the shape
  EXPECT_EQ(pc::peek8(farptr(0xB800, 0)), 0xF6);
  pc::fill(farptr(0xB800, 0), 0x00, 2);
  driver::current->orshapexy(s, 2, 0);  // OR with zeros
  EXPECT_EQ(pc::peek8(farptr(0xB800, 0)), 0x06);
  EXPECT_EQ(pc::peek8(farptr(0xB800, 1)), 0xD0);
}

TEST_F(Blits, RawBlitsIntoAWindowStayInsideIt) {
  makewindow(24, 3);
  image want = capture();
  farptr s = shape();
  // Row 0 falls at y = -1 and is cut, so rows 1 to 3 fill the window's three rows. Of the 12
  // columns from x = 15, the nine up to pixel 23 remain.
  driver::current->putshapeclipxy(s, 15, -1);
  for (int j = 1; j < 4; ++j)
    for (int i = 0; i < 12; ++i)
      if (15 + i < 24 && j - 1 < 3) want.at(15 + i, j - 1) = values[static_cast<size_t>(j * 12 + i)];
  image got = capture();
  EXPECT_EQ(got, want) << differences(got, want);
  expectguards();
}

// Packed shapes go to the byte column of their left edge, whole bytes.
TEST_F(Blits, PackedShapesDrawAsRawOnesAtTheByteColumn) {
  bytes data = packed(values, 12);
  bytes stream(64);
  // The buffer is larger than the 12 bytes packed into it, and the count returned is used to trim
  // the stream, so the block reserved below holds just the header and the packed bytes.
  int32_t n = driver::shared::packbytes(data.data(), static_cast<uint32_t>(data.size()), stream.data(), 64);
  stream.resize(static_cast<size_t>(n));
  farptr packedshape = engine::memory::reservebytes("PACKED", driver::shapeheader + static_cast<uint32_t>(stream.size()));
  driver::shape header{3, 4, hotx, hoty, posx, posy, {}};
  pc::write(packedshape, &header, sizeof header);
  pc::write(packedshape + driver::shapeheader, stream.data(), static_cast<uint32_t>(stream.size()));
  struct place {
    const char* what;
    int16_t x, y;
    bool clip;
    combine m;
  };
  const place places[] = {
      {"three pixels into a byte draws at the byte", 23, 10, false, combine::copymode},
      {"ANDed", 41, 30, false, combine::andmode},
      {"ORed", 62, 31, false, combine::ormode},
      {"clipped at the left byte", 6, 50, true, combine::copymode},
      {"clipped at the right byte and the bottom", 293, 187, true, combine::copymode},
      {"inside the clip", 100, 100, true, combine::copymode},
  };
  for (const auto& p : places) {
    SCOPED_TRACE(p.what);
    driver::current->setclip(0, 320, 0, 200);
    scribble();
    image want = capture();
    driver::current->setclip(clipleft, clipright, cliptop, clipbottom);
    // The model gets the rounded x, as packed shapes are never shifted: 293 becomes 292, byte 73,
    // so bytes 73 and 74 are drawn and byte 75 is cut. Row 190, the fourth from 187, is cut as
    // well.
    model(want, p.m, p.x & ~3, p.y, p.clip);
    const driver::entries& d = *driver::current;
    if (p.clip) d.putpackedclipxy(packedshape, p.x, p.y);
    else if (p.m == combine::andmode) d.andpackedxy(packedshape, p.x, p.y);
    else if (p.m == combine::ormode) d.orpackedxy(packedshape, p.x, p.y);
    else d.putpackedxy(packedshape, p.x, p.y);
    image got = capture();
    EXPECT_EQ(got, want) << differences(got, want);
  }
}

// Map bytes for the keyed and scaled tests: value v's four cell colours.
class Keyed : public Blits {
 protected:
  Keyed() {
    // The sum is cut to a byte. For 77 it is 2079 + 11 = 2090, which leaves 2Ah, the colours 0, 2
    // / 2, 2.
    for (int v = 0; v < 256; ++v) map.push_back(static_cast<uint8_t>(v * 0x1B + v / 7));
    farptr m = engine::memory::reservebytes("MAP", 256);
    pc::write(m, map.data(), 256);
    driver::current->setcolourmap(m);
  }
  // The top two bits are the even row's even column, then its odd column, then the same pair for
  // the odd row. A map byte of 1Bh gives 0, 1 on phase 0 and 2, 3 on phase 1, by shifts of 6, 4, 2
  // and 0.
  uint8_t cell(uint8_t v, int rowphase, int x) const {
    return static_cast<uint8_t>((map[v] >> (6 - 2 * (2 * rowphase + (x & 1)))) & 3);
  }
  farptr picture(int16_t px, int16_t py) {
    bytes chunky;
    // 255 is the value the keyed blits leave undrawn. Every ninth pixel has it in rows of ten, so
    // the hole moves one column left on each row; the last pixel has it too, since 59 x 13 = 767
    // is cut to 255.
    for (int i = 0; i < 10 * 6; ++i) chunky.push_back(i % 9 == 4 ? 255 : static_cast<uint8_t>(i * 13));
    // The models read the pixels from here, so picture must run before they do.
    pixelsof = chunky;
    return makeshape(10, 6, chunky, 3, 2, px, py);
  }
  bytes map, pixelsof;
};

TEST_F(Keyed, KeyedPixelsTakeTheirCellColoursFromTheStoredRowOn) {
  struct place {
    const char* what;
    int16_t x, y, storedy;
    bool clip;
  };
  const place places[] = {
      {"even stored row", 20, 10, 10, false},
      {"odd stored row, drawn on an even row", 21, 10, 3, false},
      {"clipped at the pixel clip's left and top", 8, 3, 0, true},
      {"clipped at the right and bottom, odd stored row", 296, 186, 1, true},
  };
  for (const auto& p : places) {
    SCOPED_TRACE(p.what);
    farptr s = picture(0, p.storedy);
    driver::current->setclip(0, 320, 0, 200);
    scribble();
    image want = capture();
    int drawn = 0;
    for (int j = 0; j < 6; ++j) {
      int y = p.y + j;
      if (p.clip && (y < cliptop || y >= clipbottom)) continue;
      // The phase starts at the stored row's parity on the first row drawn, not on the picture's
      // first row, so rows cut above the clip do not advance it. With y = 3 and stored row 0,
      // picture rows 0 to 2 are skipped and row 3, at y = 6, has phase 0.
      int phase = (p.storedy + drawn++) & 1;
      for (int i = 0; i < 10; ++i) {
        int x = p.x + i;
        uint8_t v = pixelsof[static_cast<size_t>(j * 10 + i)];
        // Keyed pictures are cut at the exact pixel: at x = 8 the first pixel kept is 13, where a
        // raw shape would start at 12.
        if (v == 255 || (p.clip && (x < clipleft || x >= clipright))) continue;
        want.at(x, y) = cell(v, phase, x);
      }
    }
    driver::current->setclip(clipleft, clipright, cliptop, clipbottom);
    if (p.clip) driver::current->putkeyedclipxy(s, p.x, p.y);
    else driver::current->putkeyedxy(s, p.x, p.y);
    image got = capture();
    EXPECT_EQ(got, want) << differences(got, want);
  }
}

TEST_F(Keyed, AValueAtTheOriginAndOneDownRightTakesTheOuterBits) {
  farptr one = makeshape(1, 1, {77}, 0, 0, 0, 0);
  // Map byte 2Ah for 77 gives colour 0 from its top bits at an even row and column, and colour 2
  // from its low bits at an odd row and column.
  driver::current->putkeyedpos(one);
  EXPECT_EQ(pixel(0, 0), map[77] >> 6);
  farptr down = makeshape(1, 1, {77}, 0, 0, 1, 1);
  driver::current->putkeyedpos(down);
  EXPECT_EQ(pixel(1, 1), map[77] & 3);
}

TEST_F(Keyed, ScaledPicturesSampleAndMapLikeKeyedOnes) {
  farptr s = picture(0, 0);
  scribble();
  driver::current->putkeyedxy(s, 40, 40);
  image keyedimage = capture();
  // Comparing captures from separate passes works only because scribble lays the same background
  // each time.
  scribble();
  driver::current->zoomshapexy(256, s, 40, 40);
  EXPECT_EQ(capture(), keyedimage) << "scale 256 is the picture pixel for pixel";
  scribble();
  image want = capture();
  // Each source pixel covers two rows and two columns, but its cell colour is chosen by the drawn
  // row and column, so one value fills its 2 x 2 block with all four colours of its cell.
  for (int r = 0; r < 12; ++r)
    for (int c = 0; c < 20; ++c) {
      uint8_t v = pixelsof[static_cast<size_t>((r / 2) * 10 + c / 2)];
      if (v != 255) want.at(60 + c, 20 + r) = cell(v, r & 1, 60 + c);
    }
  driver::current->zoomshapexy(512, s, 60, 20);
  image got = capture();
  EXPECT_EQ(got, want) << "scale 512 doubles every pixel\n" << differences(got, want);
  scribble();
  image before = capture();
  // One 256th of 10 by 6 pixels is less than a pixel either way.
  driver::current->zoomshapexy(1, s, 60, 20);
  EXPECT_EQ(capture(), before) << "scale 1 draws nothing";
}

// Clipping a scaled picture cuts the drawn pixels; the source moves with the
// cut, so where the cell colours do not depend on the row the clipped blit
// leaves the unclipped one's pixels inside the clip.
TEST_F(Keyed, ClippedScaledPicturesCutTheUnclippedOnes) {
  // Both nibbles are equal, so the cell's two rows match: value 6 gives 66h, colours 1, 2 on
  // either row. The row phase, which restarts at the clip, then cannot make the two blits differ.
  for (int v = 0; v < 256; ++v) map[static_cast<size_t>(v)] = static_cast<uint8_t>(((v % 16) * 0x11) & 0xFF);
  farptr m = engine::memory::reservebytes("MAP2", 256);
  pc::write(m, map.data(), 256);
  driver::current->setcolourmap(m);
  farptr s = picture(0, 0);
  for (uint16_t scale : {256, 384, 700}) {
    SCOPED_TRACE(scale);
    driver::current->setclip(0, 320, 0, 200);
    scribble();
    image start = capture();
    driver::current->zoomshapexy(scale, s, 5, 1);
    image unclipped = capture(), want = start;
    // The largest picture, at 700/256, is under 28 by 17 pixels, so 60 by 40 takes in all of it.
    // At scale 256 only row 6 and columns 13 and 14 survive the clip.
    for (int y = cliptop; y < 40; ++y)
      for (int x = clipleft; x < 60; ++x) want.at(x, y) = unclipped.at(x, y);
    scribble();
    driver::current->setclip(clipleft, clipright, cliptop, clipbottom);
    driver::current->zoomshapeclipxy(scale, s, 5, 1);
    image got = capture();
    EXPECT_EQ(got, want) << differences(got, want);
  }
}

TEST_F(Blits, DissolveStepsTogetherPutTheShapeAtItsByteColumn) {
  bytes data;
  for (int i = 0; i < 3 * 14; ++i) data.push_back(static_cast<uint8_t>(i * 37 + 5));
  farptr s = makeshape(3, 14, data);
  scribble();
  driver::current->putshapexy(s, 20, 30);
  image whole = capture();
  // Each step writes its own share of the bits and leaves the rest, so the order must not matter.
  // The x of 21 goes to the same byte column as 20.
  for (const std::vector<uint16_t>& order : {std::vector<uint16_t>{0, 1, 2, 3}, std::vector<uint16_t>{3, 1, 0, 2}}) {
    scribble();
    for (uint16_t step : order) driver::current->dissolvexy(s, step, 21, 30);
    image got = capture();
    EXPECT_EQ(got, whole) << differences(got, whole);
  }
}

// Step 0 copies row 0 (the first visited) by the class-0 masks, C0h then
// rotated right a bit a byte; row 6 (the second) by the class-1 masks, and
// so on in the order of the phases.
TEST_F(Blits, ADissolveStepTakesTheBitsOfEachRowsClass) {
  // A shape of all ones over a cleared screen leaves the step's masks themselves in memory.
  farptr s = makeshape(2, 7, bytes(14, 0xFF));
  pc::fill(farptr(0xB800, 0), 0, 0x4000);
  driver::current->dissolvexy(s, 0, 0, 0);
  // The first bytes of the four classes, C0h, 0Ch, 30h and 03h, share no bit and together make
  // FFh. The rotation wraps, so 03h is followed by 81h.
  EXPECT_EQ(pc::peek8(farptr(0xB800, 0)), 0xC0);
  EXPECT_EQ(pc::peek8(farptr(0xB800, 1)), 0x60);
  EXPECT_EQ(pc::peek8(farptr(0xB800, 3 * 80)), 0x0C);  // row 6
  EXPECT_EQ(pc::peek8(farptr(0xB800, 3 * 80 + 1)), 0x06);
  EXPECT_EQ(pc::peek8(farptr(0xB800, 0x2000 + 80)), 0x30);  // row 3, the third: class 2
  EXPECT_EQ(pc::peek8(farptr(0xB800, 0x2000 + 80 + 1)), 0x18);
  EXPECT_EQ(pc::peek8(farptr(0xB800, 0x2000)), 0x03);  // row 1, the fourth: class 3
  EXPECT_EQ(pc::peek8(farptr(0xB800, 0x2000 + 1)), 0x81);
}

TEST_F(Blits, GrabbedBytesComeFromTheByteColumnAndPutBackUnchanged) {
  scribble();
  image screen = capture();
  farptr s = makeshape(3, 5, bytes(15, 0));
  driver::current->getshapexy(s, 22, 97);
  EXPECT_EQ(pc::peek16(s + 8), 22);  // the position as given, not rounded
  EXPECT_EQ(pc::peek16(s + 10), 97);
  // Pixel 22 lies in byte 5, so each row of the grab is bytes 5 to 7, pixels 20 to 31, stored row
  // after row behind the header.
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(pc::peek8(pc::huge(s, driver::shapeheader + j * 3 + i)),
                pc::peek8(farptr(0xB800, static_cast<uint16_t>(rowstart(97 + j) + 5 + i))));
  // The background is the same as at the grab, so bytes put back at any other column or row would
  // show as a difference.
  scribble();
  driver::current->putshapepos(s);  // unclipped: at the byte column of x = 22
  EXPECT_EQ(capture(), screen);
  expectguards();
}

}  // namespace
}  // namespace cgatest
