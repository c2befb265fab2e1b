// Keyed and scaled 256-colour blits through the dither tables, the four-step
// dissolve and the grab, on the EGA screen and in windows in memory.
#include "tests/drivers/ega/fixture.h"

namespace egatest {
namespace {

constexpr int W = 48, H = 16;

// A one-byte-per-pixel picture in a block of its own.
struct picture {
  uint16_t width, height;
  int16_t hotx, hoty, posx, posy;
  bytes pixels;
};

class Keyed : public Ega {
 protected:
  farptr makepicture(const picture& p) {
    return makeshape({p.width, p.height, p.hotx, p.hoty, p.posx, p.posy, {}, p.pixels});
  }
  // The map byte of index i: the colour on even places in the high nibble.
  void setmap(const std::vector<std::pair<uint8_t, uint8_t>>& entries) {
    bytes map(256, 0);
    for (int i = 0; i < 256; ++i) map[i] = static_cast<uint8_t>((i % 16) * 0x11);
    for (auto [index, value] : entries) map[index] = value;
    farptr at = engine::memory::reservebytes("MAP", 256);
    pc::write(at, map.data(), 256);
    ega::setcolourmap(at);
  }
};

// Model of a keyed blit: (x0, y0) the placed top-left; pixels outside
// [cl, cr) x [ct, cb) are cut; the parity of a row's first drawn pixel is
// x0 + posy + the rows drawn before it.
image keyedmodel(image img, const picture& p, int x0, int y0, int cl, int cr, int ct, int cb, uint8_t planes) {
  int c0 = std::max(0, cl - x0), r0 = std::max(0, ct - y0);
  for (int r = r0; r < p.height && y0 + r < cb; ++r)
    for (int c = c0; c < p.width && x0 + c < cr; ++c) {
      uint8_t v = p.pixels[static_cast<size_t>(r) * p.width + c];
      if (v == 255) continue;
      bool odd = (x0 + p.posy + (r - r0) + (c - c0)) & 1;
      img.at(x0 + c, y0 + r) = ega::dithered(v, odd) & planes;
    }
  return img;
}

TEST_F(Keyed, KeyedPicturesSkip255AndDitherByTheirPlace) {
  picture p{5, 4, 2, 1, 0, 3, {}};
  for (int i = 0; i < 20; ++i) p.pixels.push_back(i % 6 == 5 ? 255 : static_cast<uint8_t>(i % 3 == 0 ? 7 : 20 + i));
  farptr shape = makepicture(p);
  setmap({{7, 0x4C}, {21, 0x19}});
  using entry = void (*)(farptr, int16_t, int16_t);
  const struct {
    entry xy;
    bool clip;
  } entries[] = {{ega::putkeyedclipxy, true}, {ega::putkeyedxy, false}};
  for (uint8_t planes : {uint8_t{15}, uint8_t{7}}) {
    if (planes == 15) ega::drawhidden();
    else makewindow(W, H, planes);
    driver::shared::setclip(9, 30, 2, 12);
    for (const auto& e : entries)
      for (int x = -4; x < 34; x += 3)
        for (int y : {-2, 0, 5, 10}) {
          if (!e.clip && (x < 0 || y < 0 || x + p.width > W || y + p.height > H)) continue;
          scribble(W / 8, H);
          image expected = e.clip ? keyedmodel(capture(W, H), p, x, y, 9, 30, 2, 12, planes)
                                  : keyedmodel(capture(W, H), p, x, y, -1000, 1000, -1000, 1000, planes);
          e.xy(shape, static_cast<int16_t>(x), static_cast<int16_t>(y));
          ASSERT_EQ(capture(W, H), expected) << (e.clip ? "clipped " : "") << x << "," << y << " planes " << int{planes};
        }
    EXPECT_STARTUP_REGISTERS();
  }
  // hot and pos placings
  scribble(W / 8, H);
  image expected = keyedmodel(capture(W, H), p, 10, 4, -1000, 1000, -1000, 1000, 7);
  ega::putkeyedhot(shape, 12, 5);
  EXPECT_EQ(capture(W, H), expected);
  expected = keyedmodel(expected, p, 0, 3, 9, 30, 2, 12, 7);
  ega::putkeyedclippos(shape);
  EXPECT_EQ(capture(W, H), expected);
  expectguards();
}

TEST_F(Keyed, TheDitherTablesComeFromTheColourMapOrCountModuloSeventeen) {
  EXPECT_EQ(ega::dithered(16, false), 16);
  EXPECT_EQ(ega::dithered(20, true), 3);
  setmap({{7, 0x4C}});
  EXPECT_EQ(ega::dithered(7, false), 4);
  EXPECT_EQ(ega::dithered(7, true), 12);
  // A picture of index 7 draws a checkerboard of 4 and 12.
  picture p{4, 2, 0, 0, 0, 0, bytes(8, 7)};
  ega::drawhidden();
  ega::putkeyedxy(makepicture(p), 2, 0);
  image after = capture(W, H);
  for (int y = 0; y < 2; ++y)
    for (int x = 2; x < 6; ++x) EXPECT_EQ(after.at(x, y), (x + y) % 2 == 0 ? 4 : 12) << x << "," << y;
  // A picture all of 255 changes nothing.
  image before = capture(W, H);
  ega::putkeyedxy(makepicture({4, 2, 0, 0, 0, 0, bytes(8, 255)}), 2, 0);
  EXPECT_EQ(capture(W, H), before);
}

TEST_F(Keyed, ScaledPicturesStepThroughTheirSource) {
  picture p{4, 4, 0, 0, 0, 0, {}};
  for (int i = 0; i < 16; ++i) p.pixels.push_back(static_cast<uint8_t>(i == 5 ? 255 : i + 1));
  farptr shape = makepicture(p);
  ega::drawhidden();
  // At 256 pixel for pixel; at 512 each source pixel a 2 x 2 block; at 128
  // every second pixel of every second row from (1, 1); below 2 nothing.
  const struct {
    uint16_t scale;
    int size;
    int step, first;  // destination to source: source = first + d * step / 2
  } cases[] = {{256, 4, 2, 0}, {512, 8, 1, 0}, {128, 2, 4, 2}};
  for (const auto& c : cases) {
    scribble(W / 8, H);
    image expected = capture(W, H);
    for (int y = 0; y < c.size; ++y)
      for (int x = 0; x < c.size; ++x) {
        uint8_t v = p.pixels[static_cast<size_t>((c.first + y * c.step) / 2 * 4 + (c.first + x * c.step) / 2)];
        if (v != 255) expected.at(9 + x, 3 + y) = ega::dithered(v, (9 + x + y) & 1) & 15;
      }
    ega::zoomshapexy(c.scale, shape, 9, 3);
    EXPECT_EQ(capture(W, H), expected) << c.scale;
  }
  image before = capture(W, H);
  ega::zoomshapexy(1, shape, 9, 3);
  EXPECT_EQ(capture(W, H), before);
  // Clipped: the cut columns and rows advance the source.
  driver::shared::setclip(11, 40, 4, 40);
  scribble(W / 8, H);
  image expected = capture(W, H);
  for (int y = 1; y < 8; ++y)
    for (int x = 2; x < 8; ++x) {
      uint8_t v = p.pixels[static_cast<size_t>(y / 2 * 4 + x / 2)];
      if (v != 255) expected.at(9 + x, 3 + y) = ega::dithered(v, (9 + x - 2 + y - 1) & 1) & 15;
    }
  ega::zoomshapeclipxy(512, shape, 9, 3);
  EXPECT_EQ(capture(W, H), expected);
  EXPECT_STARTUP_REGISTERS();
}

TEST_F(Keyed, FourDissolveStepsLeaveTheShapeAndEachWritesItsQuarter) {
  // Blocks feeding planes 0 and 1; plane 2 all zero, plane 3 all one.
  egashape s{3, 14, 0, 0, 16, 1, {0x41, 0x82, 0x00, 0x00}, counting(84, 29)};
  farptr shape = makeshape(s);
  ega::drawhidden();
  scribble(W / 8, H);
  ega::putshapexy(shape, 16, 1);
  image whole = capture(W, H);
  for (const auto& order : {std::array<uint16_t, 4>{0, 1, 2, 3}, {3, 1, 0, 2}}) {
    scribble(W / 8, H);
    int changed = 0;
    for (uint16_t step : order) {
      image before = capture(W, H);
      if (step == 2) ega::dissolvepos(shape, step);
      else ega::dissolvexy(shape, step, 21, 1);  // byte column 2
      image after = capture(W, H);
      for (size_t i = 0; i < after.pixels.size(); ++i) changed += after.pixels[i] != before.pixels[i];
    }
    EXPECT_EQ(capture(W, H), whole);
    EXPECT_GT(changed, 0);
  }
  EXPECT_STARTUP_REGISTERS();
}

TEST_F(Keyed, AGrabPutBackLeavesThePixels) {
  for (uint8_t planes : {uint8_t{15}, uint8_t{11}}) {
    if (planes == 15) ega::drawhidden();
    else makewindow(W, H, planes);
    scribble(W / 8, H);
    image before = capture(W, H);
    egashape s = fourplanes(2, 5);
    farptr shape = makeshape(s);
    ega::getshapexy(shape, 16, 3);
    EXPECT_EQ(pc::peek16(shape + 8), 16);
    EXPECT_EQ(pc::peek16(shape + 10), 3);
    bytes data(s.data.size());
    pc::read(shape + driver::shapeheader, data.data(), static_cast<uint32_t>(data.size()));
    if (planes != 15) {
      EXPECT_TRUE(std::equal(data.begin() + 20, data.begin() + 30, s.data.begin() + 20));
    }
    ega::putshapepos(shape);
    EXPECT_EQ(capture(W, H), before) << int{planes};
    ega::getshapehot(shape, 8, 0);
    ega::getshapepos(shape);
  }
  expectguards();
}

}  // namespace
}  // namespace egatest
