// EGA text: transparent and opaque glyphs at every shift, on a video page and
// in a window in memory, against a per-pixel model of the cell.
#include <cstddef>
#include <map>

#include "tests/drivers/ega/fixture.h"

namespace egatest {
namespace {

using driver::font;

// Draws text through the driver and compares the captured pixels with an image worked out by a
// plain per-pixel model. makefont lays out a small font in memory and hands it to the driver,
// scribble fills the target so that stray writes show, and glyphmodel changes a captured copy the
// way the text should. Font, colours and target are driver state, so they must be set before
// drawing. The area is 48 wide because the farthest cell starts at 15 + 13 = 28 and is 16 wide,
// ending at 44.
constexpr int W = 48, H = 16;

// Each glyph needs three rows of bytesperrow bytes, since makefont fixes the height at 3. A
// proportional font leaves advance at 0 and steps by the glyph's width byte.
struct fontspec {
  bool proportional;
  uint16_t bytesperrow, advance;
  std::map<char, std::pair<uint8_t, bytes>> glyphs;  // width byte (proportional), rows
};

class Text : public Ega {
 protected:
  // Builds the header with the glyphs behind it and makes the result the driver's font. Characters
  // without an entry keep glyph offset 0, which stands for no glyph.
  farptr makefont(const fontspec& spec) {
    bytes f(sizeof(font), 0);
    auto word = [&](size_t at, uint16_t v) {
      f[at] = static_cast<uint8_t>(v);
      f[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    word(offsetof(font, leftmargin), 2);
    word(offsetof(font, bytesperrow), spec.bytesperrow);
    word(offsetof(font, height), 3);
    word(offsetof(font, advance), spec.advance);
    word(offsetof(font, lineheight), 4);
    f[offsetof(font, proportional)] = spec.proportional;
    for (const auto& [c, g] : spec.glyphs) {
      // The offset is taken before the width byte is added, so in a proportional font it points at
      // that byte. The cast keeps characters above 127 from giving a negative index where char is
      // signed.
      word(offsetof(font, glyph) + 2 * static_cast<uint8_t>(c), static_cast<uint16_t>(f.size()));
      if (spec.proportional) f.push_back(g.first);
      f.insert(f.end(), g.second.begin(), g.second.end());
    }
    farptr block = engine::memory::reservebytes("TESTFONT", static_cast<uint32_t>(f.size()));
    pc::write(block, f.data(), static_cast<uint32_t>(f.size()));
    driver::current->setfont(block);
    return block;
  }
  uint16_t fontword(size_t at) { return pc::peek16(farptr(driver::current->fontsegment(), static_cast<uint16_t>(at))); }
};

// One glyph at (x, y): transparent text sets the glyph's bits; opaque text
// fills a cell `cell` pixels wide.
void glyphmodel(image& img, int x, int y, const bytes& rows, int bytesperrow, uint8_t fg, uint8_t bg, bool box, int cell,
                uint8_t planes) {
  for (int r = 0; r < static_cast<int>(rows.size()) / bytesperrow; ++r)
    for (int k = 0; k < std::max(8 * bytesperrow, cell); ++k) {
      // Columns past the stored bits count as clear: with one byte a row and a cell of 9, the
      // ninth column is background.
      bool set = k < 8 * bytesperrow && rows[static_cast<size_t>(r) * bytesperrow + k / 8] & (0x80 >> (k % 8));
      // An opaque cell cuts off bits beyond its width. Planes the target lacks read as 0, so
      // colour 6 on planes 13 comes back as 4.
      if (set && (!box || k < cell)) img.at(x + k, y + r) = fg & planes;
      else if (box && k < cell) img.at(x + k, y + r) = bg & planes;
    }
}

TEST_F(Text, GlyphsGoIntoThePlanesAtEveryShiftOnEveryTarget) {
  const fontspec fonts[] = {
      {false, 1, 9, {{'A', {0, {0x81, 0xFF, 0x5A}}}}},
      {false, 1, 8, {{'A', {0, {0xC3, 0x3C, 0xE7}}}}},
      {false, 2, 13, {{'A', {0, {0x80, 0x01, 0xFF, 0xF8, 0x55, 0xA8}}}}},
      {true, 1, 0, {{'A', {5, {0xF8, 0x88, 0x70}}}}},
  };
  const std::pair<uint8_t, uint8_t> colours[] = {{1, 2}, {6, 6}, {15, 0}, {0, 15}, {12, 5}};
  // 15 selects the hidden video page with all four planes, 13 a window in memory without plane 1.
  for (uint8_t planes : {uint8_t{15}, uint8_t{13}}) {
    if (planes == 15) ega::drawhidden();
    else makewindow(W, H, planes);
    for (const fontspec& spec : fonts) {
      makefont(spec);
      const auto& [width, rows] = spec.glyphs.at('A');
      int advance = spec.proportional ? width : spec.advance;
      int bytesperrow = spec.proportional ? (width + 7) / 8 : spec.bytesperrow;
      for (auto [fg, bg] : colours)
        for (int x = 0; x < 16; ++x)
          for (bool box : {false, true}) {
            driver::current->setfontcolours(fg, bg);
            scribble(W / 8, H);
            image expected = capture(W, H);
            // On a video page an opaque cell is exactly the advance wide,
            // unless both the cursor and the advance are byte-aligned.
            int cell = planes != 15 || (x % 8 == 0 && advance % 8 == 0) ? 8 * bytesperrow : advance;
            // The two glyphs are modelled in drawing order because opaque cells can overlap: in
            // the window, advance 5 with cells 8 wide lets the second cover the last three columns
            // of the first. With advance 9 the column between them keeps its scribble.
            glyphmodel(expected, x, 1, rows, bytesperrow, fg, bg, box, cell, planes);
            glyphmodel(expected, x + advance, 1, rows, bytesperrow, fg, bg, box, cell, planes);
            if (box) ega::drawtextbox("AA", static_cast<int16_t>(x), 1);
            else ega::drawtext("AA", static_cast<int16_t>(x), 1);
            ASSERT_EQ(capture(W, H), expected) << (planes == 15 ? "page" : "window") << (box ? " opaque" : " transparent")
                                               << " advance " << advance << " colours " << int{fg} << "/" << int{bg}
                                               << " at " << x;
            EXPECT_EQ(fontword(offsetof(font, cursorx)), x + 2 * advance);
            EXPECT_STARTUP_REGISTERS();
          }
    }
  }
  expectguards();
}

// Both \r and \n break the line: the first A is at (5, 2), the second at the margin 2 and 2 + 4 =
// 6, and the final break leaves the cursor at (2, 10).
TEST_F(Text, LineBreaksReturnToTheMarginAndGlyphlessCharactersAreSkipped) {
  makefont({false, 1, 9, {{'A', {0, {0x81, 0xFF, 0x81}}}}});
  driver::current->setfontcolours(14, 0);
  ega::drawhidden();
  scribble(W / 8, H);
  image expected = capture(W, H);
  glyphmodel(expected, 5, 2, {0x81, 0xFF, 0x81}, 1, 14, 0, false, 8, 15);
  glyphmodel(expected, 2, 6, {0x81, 0xFF, 0x81}, 1, 14, 0, false, 8, 15);
  ega::drawtext("Az\rA\n", 5, 2);
  EXPECT_EQ(capture(W, H), expected);
  EXPECT_EQ(fontword(offsetof(font, cursorx)), 2);
  EXPECT_EQ(fontword(offsetof(font, cursory)), 10);
}

TEST_F(Text, FontColoursAreMaskedToFourBits) {
  makefont({false, 1, 8, {}});
  driver::current->setfontcolours(31, 255);
  EXPECT_EQ(fontword(offsetof(font, foreground)), 15);
  EXPECT_EQ(fontword(offsetof(font, background)), 15);
}

// Column 16 and advance 8 are both byte-aligned, so the cell is exactly one byte wide.
TEST_F(Text, DrawcharboxDrawsOneOpaqueCharacter) {
  makefont({false, 1, 8, {{'Q', {0, {0x18, 0x24, 0x42}}}}});
  driver::current->setfontcolours(3, 9);
  ega::drawhidden();
  scribble(W / 8, H);
  image expected = capture(W, H);
  glyphmodel(expected, 16, 4, {0x18, 0x24, 0x42}, 1, 3, 9, true, 8, 15);
  ega::drawcharbox('Q', 16, 4);
  EXPECT_EQ(capture(W, H), expected);
}

}  // namespace
}  // namespace egatest
