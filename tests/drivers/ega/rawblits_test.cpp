// Raw EGA shape blits against the per-pixel planar model: every shift, byte
// boundary and clip edge, on the displayed page, the hidden page and windows
// in memory with and without all their planes.
#include <functional>

#include "tests/drivers/ega/fixture.h"

namespace egatest {
namespace {

using placedentry = void (*)(farptr, int16_t, int16_t);

struct family {
  const char* name;
  op o;
  bool clip;
  placedentry xy, hot;
  void (*pos)(farptr);
};
const family families[] = {
    {"andshapeclip", op::andop, true, ega::andshapeclipxy, ega::andshapecliphot, ega::andshapeclippos},
    {"putshapeclip", op::copy, true, ega::putshapeclipxy, ega::putshapecliphot, ega::putshapeclippos},
    {"orshapeclip", op::orop, true, ega::orshapeclipxy, ega::orshapecliphot, ega::orshapeclippos},
    {"andshape", op::andop, false, ega::andshapexy, ega::andshapehot, ega::andshapepos},
    {"putshape", op::copy, false, ega::putshapexy, ega::putshapehot, ega::putshapepos},
    {"orshape", op::orop, false, ega::orshapexy, ega::orshapehot, ega::orshapepos},
};

// The shapes: four blocks; one block with a plane of zeros and two of ones;
// blocks feeding two planes each with filler between them; constants only;
// and a narrow one.
std::vector<egashape> shapes() {
  egashape fed = fourplanes(3, 4);
  egashape constants{2, 3, 0, 0, 0, 0, {0x21, 0xC0, 0, 0}, counting(6)};
  egashape paired{2, 3, 0, 0, 0, 0, {0x05, 0x0A, 0x00, 0x30}, counting(2 * (6 + 3))};
  egashape only{2, 2, 0, 0, 0, 0, {0x30, 0x40, 0, 0}, {}};
  egashape narrow{1, 5, 0, 0, 0, 0, {0x09, 0x06, 0, 0}, counting(10, 91)};
  return {fed, constants, paired, only, narrow};
}

struct target {
  const char* name;
  uint8_t planes;  // those the target has
};
const target targets[] = {{"displayed page", 15}, {"hidden page", 15}, {"window", 15}, {"window without plane 2", 11}};

constexpr int regionwidth = 48, regionrows = 16;

class RawBlits : public Ega {
 protected:
  void maketarget(const target& t) {
    if (t.name == targets[0].name) ega::drawvisible();
    else if (t.name == targets[1].name) ega::drawhidden();
    else makewindow(regionwidth, regionrows, t.planes);
    driver::shared::setclip(13, 37, 2, 12);  // byte columns 1 to 3, rows 2 to 11
  }
  // Whether an unclipped blit keeps inside the region (its spill byte too).
  static bool inside(const egashape& s, int x, int y) {
    int bytes = s.width + (x % 8 != 0);
    return x >= 0 && y >= 0 && x / 8 + bytes <= regionwidth / 8 && y + s.height <= regionrows;
  }
};

TEST_F(RawBlits, EveryShiftAndClipEdgeMatchesThePlanarModel) {
  for (const target& t : targets) {
    maketarget(t);
    for (const egashape& s : shapes()) {
      farptr shape = makeshape(s);
      for (const family& f : families)
        for (int x = -27; x < 44; x += 3)
          for (int y : {-4, -1, 0, 4, 10, 13}) {
            if (!f.clip && !inside(s, x, y)) continue;
            scribble(regionwidth / 8, regionrows);
            image before = capture(regionwidth, regionrows);
            f.xy(shape, static_cast<int16_t>(x), static_cast<int16_t>(y));
            ASSERT_EQ(capture(regionwidth, regionrows),
                      blitmodel(before, s, x, y, f.o, f.clip, ega::currentwindow(), t.planes))
                << t.name << ", " << f.name << " of " << s.width << "x" << s.height << " planes " << std::hex
                << int{s.planes[0]} << " at " << std::dec << x << "," << y;
          }
      EXPECT_STARTUP_REGISTERS();
    }
  }
  expectguards();
}

TEST_F(RawBlits, HotAndPosPlaceTheBoxByTheHotspotAndTheStoredPosition) {
  egashape s = fourplanes(2, 3);
  s.hotx = 5;
  s.hoty = 1;
  s.posx = 19;
  s.posy = 6;
  farptr shape = makeshape(s);
  maketarget(targets[2]);
  for (const family& f : families) {
    scribble();
    image before = capture();
    f.hot(shape, 20, 4);  // top-left at (15, 3)
    EXPECT_EQ(capture(), blitmodel(before, s, 15, 3, f.o, f.clip, ega::currentwindow())) << f.name;
    before = capture();
    f.pos(shape);
    EXPECT_EQ(capture(), blitmodel(before, s, 19, 6, f.o, f.clip, ega::currentwindow())) << f.name;
  }
}

// Cases worked out by hand, on the hidden page.
class RawBlitCases : public RawBlits {
 protected:
  void SetUp() override {
    ega::drawhidden();
    scribble(regionwidth / 8, regionrows);
  }
  uint8_t pixel(int x, int y) { return capture(regionwidth, regionrows).at(x, y); }
};

TEST_F(RawBlitCases, AShapeAtThirteenTouchesThreeBytesAndKeepsTheirOuterPixels) {
  egashape s{2, 1, 0, 0, 0, 0, {0x0F, 0, 0, 0}, {0xFF, 0xFF}};  // one block on every plane
  image before = capture(regionwidth, regionrows);
  ega::putshapexy(makeshape(s), 13, 0);
  image after = capture(regionwidth, regionrows);
  for (int x = 0; x < regionwidth; ++x) EXPECT_EQ(after.at(x, 0), x >= 13 && x < 29 ? 15 : before.at(x, 0)) << x;
}

TEST_F(RawBlitCases, ConstantPlanesFollowTheMode) {
  // Block 0 feeds plane 0; plane 1 all zero; planes 2 and 3 all one.
  egashape s{1, 1, 0, 0, 0, 0, {0x21, 0xC0, 0, 0}, {0xF0}};
  farptr shape = makeshape(s);
  const struct {
    placedentry entry;
    op o;
  } cases[] = {{ega::putshapexy, op::copy}, {ega::andshapexy, op::andop}, {ega::orshapexy, op::orop}};
  for (const auto& c : cases) {
    scribble(regionwidth / 8, regionrows);
    image before = capture(regionwidth, regionrows);
    c.entry(shape, 8, 0);
    for (int x = 8; x < 16; ++x) {
      int data = x < 12, was = before.at(x, 0), now = pixel(x, 0);
      int expected = c.o == op::copy ? 12 | data : c.o == op::andop ? (was & 13) & (data | 12 | 2) : was | 12 | data;
      EXPECT_EQ(now, expected) << x;
    }
  }
}

TEST_F(RawBlitCases, EmptyClipsAndBoxesEndingAtAClipColumn) {
  egashape s = fourplanes(2, 2);
  farptr shape = makeshape(s);
  image before = capture(regionwidth, regionrows);
  driver::shared::setclip(16, 16, 0, 16);  // left and right byte column 2
  for (int x = 0; x < 24; ++x) ega::putshapeclipxy(shape, static_cast<int16_t>(x), 0);
  EXPECT_EQ(capture(regionwidth, regionrows), before);
  driver::shared::setclip(16, 32, 0, 16);
  // Ends at the right clip column with x mod 8 = 3: its spill byte is not drawn.
  ega::putshapeclipxy(shape, 19, 0);
  image expected = blitmodel(before, s, 19, 0, op::copy, true, ega::currentwindow());
  EXPECT_EQ(capture(regionwidth, regionrows), expected);
  for (int x = 32; x < regionwidth; ++x) EXPECT_EQ(expected.at(x, 0), before.at(x, 0));
  // Ends at the left clip column with a shift: only its last 3 pixels, in
  // the first clip column, are drawn.
  ega::putshapeclipxy(shape, 3, 4);
  image after = capture(regionwidth, regionrows);
  EXPECT_EQ(after, blitmodel(expected, s, 3, 4, op::copy, true, ega::currentwindow()));
  for (int x = 0; x < regionwidth; ++x) {
    if (x < 16 || x > 18) {
      EXPECT_EQ(after.at(x, 4), before.at(x, 4)) << x;
    }
  }
  EXPECT_NE(after.at(16, 4) * 256 + after.at(17, 4) * 16 + after.at(18, 4),
            before.at(16, 4) * 256 + before.at(17, 4) * 16 + before.at(18, 4));
}

TEST_F(RawBlitCases, TheDisplayedAndTheHiddenPageGetTheSamePixels) {
  egashape s{3, 5, 0, 0, 0, 0, {0x13, 0x84, 0x08, 0x00}, counting(45, 53)};
  farptr shape = makeshape(s);
  driver::shared::setclip(5, 30, 1, 5);
  ega::putshapeclipxy(shape, 6, 0);
  image hidden = capture(regionwidth, regionrows);
  ega::drawvisible();
  scribble(regionwidth / 8, regionrows);
  driver::shared::setclip(5, 30, 1, 5);
  ega::putshapeclipxy(shape, 6, 0);
  EXPECT_EQ(capture(regionwidth, regionrows), hidden);
}

}  // namespace
}  // namespace egatest
