// CGA text against the per-pixel model: glyph bits at any cursor x within a
// byte, opaque cells with the pixels beside them kept, the font's 2-bit
// colours, and glyphs that reach past the window.
#include <cstddef>

#include "tests/drivers/cga/cga.h"

namespace cgatest {
namespace {

using driver::font;

class Text : public Cga {
 protected:
  // A font of 8-pixel glyphs two rows high: 'A' is 80h then FFh, 'B' 3Ch
  // then 81h; carriage return has no glyph.
  Text() {
    f = engine::memory::reservebytes("FONT", 1024);
    pc::fill(f, 0, 1024);
    font head{};
    head.bytesperrow = 1;
    head.height = 2;
    head.advance = 8;
    head.lineheight = 10;
    head.glyph['A'] = 600;
    head.glyph['B'] = 602;
    pc::write(f, &head, sizeof head);
    const uint8_t glyphs[] = {0x80, 0xFF, 0x3C, 0x81};
    pc::write(f + 600, glyphs, sizeof glyphs);
    driver::current->setfont(f);
  }
  // The pixels a glyph sets at (x, y), with fg, and the rest of its cell
  // with bg when opaque.
  void model(image& want, char c, int x, int y, uint8_t fg, int bg) const {
    const uint8_t rows[2][2] = {{0x80, 0xFF}, {0x3C, 0x81}};
    for (int r = 0; r < 2; ++r)
      for (int i = 0; i < 8; ++i) {
        bool set = rows[c - 'A'][r] & (0x80 >> i);
        if (set) want.at(x + i, y + r) = fg;
        else if (bg >= 0) want.at(x + i, y + r) = static_cast<uint8_t>(bg);
      }
  }
  farptr f;
};

TEST_F(Text, GlyphsLandOnTheirPixelsAtEveryPlaceInAByte) {
  for (int16_t x : {0, 1, 2, 3, 4, 13}) {
    for (bool box : {false, true}) {
      SCOPED_TRACE(std::to_string(x) + (box ? " opaque" : " transparent"));
      scribble();
      image want = capture();
      driver::current->setfontcolours(1, 2);
      model(want, 'A', x, 9, 1, box ? 2 : -1);
      model(want, 'B', x + 8, 9, 1, box ? 2 : -1);
      if (box) driver::current->drawtextbox("AB", x, 9);
      else driver::current->drawtext("AB", x, 9);
      image got = capture();
      EXPECT_EQ(got, want) << differences(got, want);
      EXPECT_EQ(pc::peek16(f + offsetof(font, cursorx)), x + 16);
    }
  }
}

TEST_F(Text, AGlyphAtXThreeSetsOnlyPixelThreeOfTheFirstByte) {
  pc::fill(farptr(0xB800, 0x2000 + 80 * 5), 0, 4);
  driver::current->setfontcolours(3, 0);
  driver::current->drawtext("A", 3, 10);
  EXPECT_EQ(pc::peek8(farptr(0xB800, 80 * 5)), 0x03);
  EXPECT_EQ(pc::peek8(farptr(0xB800, 80 * 5 + 1)), 0x00);
  EXPECT_EQ(pc::peek8(farptr(0xB800, 0x2000 + 80 * 5)), 0x03);  // the second row, in the odd bank
  EXPECT_EQ(pc::peek8(farptr(0xB800, 0x2000 + 80 * 5 + 1)), 0xFF);
  EXPECT_EQ(pc::peek8(farptr(0xB800, 0x2000 + 80 * 5 + 2)), 0xFC);
}

TEST_F(Text, ALineBreakWithoutAGlyphReturnsToTheMarginBelow) {
  scribble();
  image want = capture();
  driver::current->setfontcolours(2, 0);
  pc::poke16(f + offsetof(font, leftmargin), 6);
  model(want, 'A', 20, 4, 2, -1);
  model(want, 'B', 6, 14, 2, -1);
  driver::current->drawtext("A\rB", 20, 4);
  image got = capture();
  EXPECT_EQ(got, want) << differences(got, want);
}

TEST_F(Text, DrawcharboxDrawsLikeTheOneLetterString) {
  driver::current->setfontcolours(3, 1);
  scribble();
  driver::current->drawtextbox("B", 33, 50);
  image one = capture();
  scribble();
  driver::current->drawcharbox('B', 33, 50);
  EXPECT_EQ(capture(), one);
}

// The field's cursor is exclusive-ored with the foreground over the byte,
// and the field beside its text filled with the background over the byte:
// the 2-bit font colours as solid colour words.
TEST_F(Text, TheTextFieldsCursorAndRestTakeSolidColours) {
  scribble();
  driver::current->setfontcolours(1, 2);
  fieldscreens field = textfield(20, 30, 24);
  image want = field.closed;
  for (int x = 20; x < 28; ++x) want.at(x, 39) ^= 1;  // a cursor row at the foot of the line
  EXPECT_EQ(field.open, want) << differences(field.open, want);
  for (int y = 30; y < 40; ++y)
    for (int x = 28; x < 44; ++x) EXPECT_EQ(field.closed.at(x, y), 2) << x << "," << y;
  EXPECT_EQ(field.closed.at(44, 30), capture().at(44, 30));
}

// Text is not clipped, but no glyph writes beyond the window it is drawn in.
TEST_F(Text, GlyphsPastTheWindowAreCutAtItsEdges) {
  makewindow(16, 3);
  image want = capture();
  driver::current->setfontcolours(3, 1);
  want.at(12, 2) = 3;  // the glyph's first row, its cell cut at x = 16; the second row lies below
  for (int x = 13; x < 16; ++x) want.at(x, 2) = 1;
  driver::current->drawtextbox("A", 12, 2);
  image got = capture();
  EXPECT_EQ(got, want) << differences(got, want);
  expectguards();
}

}  // namespace
}  // namespace cgatest
