// Text and the font state.
#include "tests/support/mcgafixture.h"

#include <cstddef>
#include <map>

#include "engine/display.h"

namespace mcgatest {
namespace {

using driver::font;

// A font segment with glyphs for a few letters: fixed 8 x 3 cells, or
// proportional with a width byte before each glyph.
class Text : public Mcga {
 protected:
  // The header fields are written at their offsets into a zeroed block and the glyph data is
  // appended behind it. A character missing from the map keeps the glyph word 0, which is how the
  // tests below get characters without a glyph.
  farptr makefont(bool proportional, const std::map<char, std::pair<uint8_t, bytes>>& glyphs) {
    bytes f(sizeof(font), 0);
    auto word = [&](size_t at, uint16_t v) {
      f[at] = static_cast<uint8_t>(v);
      f[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    word(offsetof(font, foreground), 15);
    word(offsetof(font, background), 1);
    word(offsetof(font, leftmargin), 2);
    word(offsetof(font, bytesperrow), 1);
    word(offsetof(font, height), 3);
    word(offsetof(font, advance), 9);
    word(offsetof(font, lineheight), 4);
    f[offsetof(font, proportional)] = proportional;
    for (const auto& [c, g] : glyphs) {
      // The offset is taken before the glyph is appended, so it points at the width byte of a
      // proportional glyph and at the first row of a fixed one. In the fixed font below, 'B' lies
      // three bytes after 'A'.
      word(offsetof(font, glyph) + 2 * static_cast<uint8_t>(c), static_cast<uint16_t>(f.size()));
      if (proportional) f.push_back(g.first);
      f.insert(f.end(), g.second.begin(), g.second.end());
    }
    farptr block = engine::memory::reservebytes("TESTFONT", static_cast<uint32_t>(f.size()));
    pc::write(block, f.data(), static_cast<uint32_t>(f.size()));
    return block;
  }
  // Reads the state in the font that is current at the moment of the call; after a setfont the
  // same offset reads another block.
  uint16_t fontword(size_t at) { return pc::peek16(farptr(driver::current->fontsegment(), static_cast<uint16_t>(at))); }
  void SetUp() override {
    makewindow(64, 16);
    // Fixed cells have no width byte, so the first number of each pair is ignored here.
    fixed = makefont(false, {{'A', {0, {0x81, 0xFF, 0x81}}}, {'B', {0, {0x3C, 0x42, 0x3C}}}});
    mcga::table.setfont(fixed);
  }
  farptr fixed;
};

// The model of one glyph cell at (x, y).
void glyphmodel(image& img, int x, int y, const bytes& rows, int bytesperrow, bool box) {
  for (int r = 0; r < static_cast<int>(rows.size()) / bytesperrow; ++r)
    for (int b = 0; b < bytesperrow; ++b)
      for (int k = 0; k < 8; ++k) {
        // The top bit is the leftmost pixel: 0x81 sets columns 0 and 7. The colours 15 and 1 are
        // those makefont writes, so this model fits just the tests that leave the font's colours
        // alone.
        bool set = rows[static_cast<size_t>(r) * bytesperrow + b] & (0x80 >> k);
        if (set) img.at(x + 8 * b + k, y + r) = 15;
        else if (box) img.at(x + 8 * b + k, y + r) = 1;
      }
}

TEST_F(Text, ALineBreakWithoutAGlyphReturnsToTheMarginOneLineDown) {
  scribble();
  image expected = capture();
  glyphmodel(expected, 5, 2, {0x81, 0xFF, 0x81}, 1, false);
  // 'B' lands at the left margin, 2, and one line height further down: 2 + 4 = 6. The advance of 9
  // then leaves the cursor at 11.
  glyphmodel(expected, 2, 6, {0x3C, 0x42, 0x3C}, 1, false);
  mcga::drawtext("A\rB", 5, 2);
  EXPECT_EQ(capture(), expected);
  EXPECT_EQ(fontword(offsetof(font, cursorx)), 2 + 9);
  EXPECT_EQ(fontword(offsetof(font, cursory)), 6);
}

TEST_F(Text, CharactersWithoutGlyphsAreSkippedWithoutMoving) {
  scribble();
  image before = capture();
  // An empty string draws nothing but still sets the cursor, and the next call continues from
  // there.
  mcga::drawtext("", 7, 3);
  EXPECT_EQ(capture(), before);
  EXPECT_EQ(fontword(offsetof(font, cursorx)), 7);
  // Byte 80h is negative where char is signed, so the glyph lookup has to take it as unsigned.
  mcga::drawtextcur("zz\x80");
  EXPECT_EQ(capture(), before);
  EXPECT_EQ(fontword(offsetof(font, cursorx)), 7);
  EXPECT_EQ(engine::display::textwidth("AzB"), 18);
  EXPECT_EQ(engine::display::textwidth(""), 0);
  // The count is used up by characters that have a glyph: the leading 'z' adds no width and does
  // not count, so a count of 1 still reaches 'A' and gives 9.
  EXPECT_EQ(engine::display::textwidthn("zAzB", 1), 9);
  EXPECT_EQ(engine::display::textwidthn("AB", 0), 0);
}

TEST_F(Text, BoxEntriesDrawWholeCellsAndDrawcharboxIsTheOneLetterString) {
  scribble();
  image expected = capture();
  glyphmodel(expected, 10, 4, {0x81, 0xFF, 0x81}, 1, true);
  mcga::drawtextbox("A", 10, 4);
  image byte = capture();
  EXPECT_EQ(byte, expected);
  // The comparison with the first capture needs the same background again, because a glyph cell
  // covers just a small part of the screen.
  scribble();
  mcga::drawcharbox('A', 10, 4);
  EXPECT_EQ(capture(), byte);
}

TEST_F(Text, ProportionalGlyphsSetTheAdvanceAndRowBytes) {
  farptr prop = makefont(true, {{'i', {2, {0x80, 0x80, 0x80}}}, {'m', {11, {0xFF, 0xE0, 0x80, 0x20, 0x80, 0x20}}}});
  mcga::table.setfont(prop);
  scribble();
  image expected = capture();
  glyphmodel(expected, 1, 1, {0x80, 0x80, 0x80}, 1, false);
  glyphmodel(expected, 3, 1, {0xFF, 0xE0, 0x80, 0x20, 0x80, 0x20}, 2, false);
  // The width byte of each glyph gives its advance and, rounded up to whole bytes, its row length:
  // 'i' is 2 wide with one byte a row, 'm' is 11 wide with two. So 'm' starts at 1 + 2 = 3, and
  // the values of the last glyph stay in the font.
  mcga::drawtext("im", 1, 1);
  EXPECT_EQ(capture(), expected);
  EXPECT_EQ(fontword(offsetof(font, advance)), 11);
  EXPECT_EQ(fontword(offsetof(font, bytesperrow)), 2);
  EXPECT_EQ(engine::display::textwidth("imi"), 15);
}

TEST_F(Text, FontColoursAreMaskedAndTheFontStateComesBack) {
  mcga::setfontcolours(0x1FF, 0x100);
  EXPECT_EQ(fontword(offsetof(font, foreground)), 0xFF);
  EXPECT_EQ(fontword(offsetof(font, background)), 0);
  mcga::table.settextpos(20, 5);
  driver::fontstate saved;
  mcga::table.savefont(&saved);
  farptr other = makefont(false, {});
  mcga::table.setfont(other);
  EXPECT_EQ(driver::current->fontsegment(), other.seg);
  mcga::table.setfont(fixed);
  // The saved font itself is altered while the copy is held, so selecting its segment again is not
  // enough: restorefont has to write the colours and the cursor back too.
  mcga::setfontcolours(3, 4);
  mcga::drawtext("AB", 0, 0);
  // Another font is current at the restore, which makes the segment check below meaningful.
  mcga::table.setfont(other);
  mcga::table.restorefont(&saved);
  EXPECT_EQ(driver::current->fontsegment(), fixed.seg);
  EXPECT_EQ(fontword(offsetof(font, foreground)), 0xFF);
  EXPECT_EQ(fontword(offsetof(font, cursorx)), 20);
  EXPECT_EQ(fontword(offsetof(font, cursory)), 5);
}

}  // namespace
}  // namespace mcgatest
