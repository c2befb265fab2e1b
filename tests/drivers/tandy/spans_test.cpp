// Tandy span fillers, lines and text against the per-pixel model: nibble
// masks at the ends of spans, the pattern's low byte on even rows and its
// bits by the byte's offset in four, lines pixel by pixel, glyphs at odd x.
#include <cstddef>

#include "engine/polygon.h"
#include "tests/drivers/tandy/tandy.h"

namespace tandytest {
namespace {

// The colour's low byte on every row.
class Spans : public Tandy {
 protected:
  void check(filler kind, uint16_t colour, uint16_t pattern, uint8_t second, const std::vector<int16_t>& left,
             const std::vector<int16_t>& right, int16_t first) {
    checkspans(kind, colour, pattern, second, false, left, right, first);
  }
};

TEST_F(Spans, EveryFillerCoversExactlyItsSpans) {
  struct spans {
    const char* what;
    std::vector<int16_t> left, right;
    int16_t first;
  };
  const spans shapes[] = {
      {"from x = 3 to x = 6", {3}, {6}, 0},
      {"odd and even ends over the banks", {1, 2, 9, 0}, {2, 9, 9, 319}, 2},
      {"skipped rows", {20, 30}, {40, 29}, 100},
  };
  for (const auto& s : shapes)
    for (filler kind : {filler::solid, filler::dither, filler::stipple}) {
      SCOPED_TRACE(std::string(s.what) + ", filler " + std::to_string(static_cast<int>(kind)));
      check(kind, word(9), 0xA55A, 0x33, s.left, s.right, s.first);
      check(kind, word(2), 0x0F81, 0xEE, s.left, s.right, s.first);
      check(kind, 0x9A5B, 0x3C3C, 0x01, s.left, s.right, s.first);  // every row the low byte
    }
  pc::fill(farptr(0xB800, 0), 0, 4);
  const int16_t left[] = {3}, right[] = {6};
  driver::current->solidspans(left, right, 0, 1, word(7));
  EXPECT_EQ(pc::peek8(farptr(0xB800, 1)), 0x07);
  EXPECT_EQ(pc::peek8(farptr(0xB800, 2)), 0x77);
  EXPECT_EQ(pc::peek8(farptr(0xB800, 3)), 0x70);
}

// A row takes the low byte of the pattern when it is even: the reverse of
// the MCGA build.
TEST_F(Spans, TheFirstRowTakesTheLowPatternByteWhenEven) {
  const int16_t left[] = {0, 0}, right[] = {7, 7};
  driver::current->setdither(left, right, 10, 2, word(1), word(2), 0xFF00);
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(pixel(x, 10), 1) << x;
    EXPECT_EQ(pixel(x, 11), 2) << x;
  }
  driver::current->setstipple(left, right, 11, 1, word(5), 0x8000);
  EXPECT_EQ(pixel(0, 11), 5);
  EXPECT_EQ(pixel(1, 11), 2);
}

TEST_F(Spans, LinesSetTheirPixelsNibbleByNibble) {
  using namespace engine::polygon;
  scribble();
  image want = capture();
  for (int i = 0; i < 5; ++i) want.at(3 + i, 6) = 0xD;
  for (int i = 0; i < 4; ++i) want.at(9, 2 + i) = 0xD;
  want.at(5, 9) = 0x4;
  edgerecord run{}, down{}, one{};
  run.x = 3 << 16, run.y = 6 << 16, run.count = 5, run.colour = word(0xD), run.kind = horizontal;
  down.x = 9 << 16, down.y = 2 << 16, down.count = 4, down.colour = word(0xD), down.kind = vertical;
  one.x = 0x58000, one.y = 0x98000, one.count = 1, one.colour = word(4), one.kind = singlepoint;  // at 5, 9
  for (const edgerecord* e : {&run, &down, &one}) driver::current->plotline(e);
  image got = capture();
  EXPECT_EQ(got, want) << differences(got, want);
}

// A font of one 8-pixel glyph, 'A', one row high, lines 10 rows apart.
farptr onerowfont(uint8_t row) {
  farptr f = engine::memory::reservebytes("FONT", 1024);
  pc::fill(f, 0, 1024);
  driver::font head{};
  head.bytesperrow = 1;
  head.height = 1;
  head.advance = 8;
  head.lineheight = 10;
  head.glyph['A'] = 600;
  pc::write(f, &head, sizeof head);
  pc::poke8(f + 600, row);
  driver::current->setfont(f);
  return f;
}

TEST_F(Spans, AGlyphRowAtAnOddXSpansFiveBytes) {
  farptr f = onerowfont(0xFF);
  driver::current->setfontcolours(0xC, 3);
  pc::fill(farptr(0xB800, 0), 0x11, 6);
  driver::current->drawtext("A", 1, 0);
  const uint8_t transparent[] = {0x1C, 0xCC, 0xCC, 0xCC, 0xC1, 0x11};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(pc::peek8(farptr(0xB800, static_cast<uint16_t>(i))), transparent[i]) << i;
  pc::poke8(f + 600, 0x81);
  driver::current->drawtextbox("A", 1, 0);
  const uint8_t opaque[] = {0x1C, 0x33, 0x33, 0x33, 0xC1, 0x11};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(pc::peek8(farptr(0xB800, static_cast<uint16_t>(i))), opaque[i]) << i;
}

// The field's cursor is exclusive-ored with the foreground x 1111h: drawn
// twice it leaves the field as it was; the rest is the background x 1111h.
TEST_F(Spans, TheTextFieldsCursorIsExclusiveOredWithTheForegroundWord) {
  onerowfont(0xFF);
  scribble();
  driver::current->setfontcolours(14, 9);
  fieldscreens field = textfield(21, 40, 30);
  image want = field.closed;
  for (int x = 21; x < 29; ++x) want.at(x, 49) ^= 14;
  EXPECT_EQ(field.open, want) << differences(field.open, want);
  for (int x = 29; x < 51; ++x) EXPECT_EQ(field.closed.at(x, 45), 9) << x;
}

}  // namespace
}  // namespace tandytest
