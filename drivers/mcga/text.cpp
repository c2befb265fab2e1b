// Text in the MCGA build: glyphs of the current font, one byte a pixel.
#include <cstddef>

#include "drivers/mcga/mcga.h"
#include "drivers/mcga/raster.h"
#include "drivers/mcga/shared.h"

namespace mcga {
namespace {

using driver::font;

uint16_t fontword(uint16_t offset) { return pc::peek16(farptr(driver::shared::fontsegment(), offset)); }

// Draws one glyph at the font's cursor, high bit leftmost; a clear bit leaves the pixel as it was
// unless box paints it in the background colour. The cursor is not moved here: eachglyph does that
// after the call.
void drawglyph(uint16_t glyph, bool box) {
  uint16_t seg = driver::shared::fontsegment();
  const driver::window& c = currentwindow();
  uint8_t fg = static_cast<uint8_t>(fontword(offsetof(font, foreground)));
  uint8_t bg = static_cast<uint8_t>(fontword(offsetof(font, background)));
  int16_t x = static_cast<int16_t>(fontword(offsetof(font, cursorx)));
  int16_t y = static_cast<int16_t>(fontword(offsetof(font, cursory)));
  // Only the low byte counts, since eachglyph is run with lowbyte set and updates no more than
  // that.
  uint16_t bytesperrow = fontword(offsetof(font, bytesperrow)) & 0xFF;
  uint16_t height = fontword(offsetof(font, height));
  uint16_t at = glyph;
  for (uint16_t row = 0; row < height; ++row) {
    uint16_t off = static_cast<uint16_t>(raster::rowoffset(c, y + row) + x);
    for (uint16_t b = 0; b < bytesperrow; ++b) {
      uint8_t bits = pc::peek8(farptr(seg, at++));
      for (int k = 0; k < 8; ++k) {
        // One byte is one pixel: bit 0x20 of a row's second byte (b = 1, k = 2) lands at x + 10.
        uint8_t& d = raster::byteat(c.segment, static_cast<uint16_t>(off + 8 * b + k));
        if (bits & (0x80 >> k)) d = fg;
        else if (box) d = bg;
      }
    }
  }
}

void drawstring(const char* text, bool box) {
  driver::shared::eachglyph(text, true, [box](uint16_t glyph) { drawglyph(glyph, box); });
}

}  // namespace

void drawtext(const char* text, int16_t x, int16_t y) {
  // The position is stored in the font, so a drawtextcur afterwards goes on where this text ends.
  driver::shared::settextpos(x, y);
  drawstring(text, false);
}

void drawtextcur(const char* text) { drawstring(text, false); }

void drawtextbox(const char* text, int16_t x, int16_t y) {
  driver::shared::settextpos(x, y);
  drawstring(text, true);
}

void drawtextboxcur(const char* text) { drawstring(text, true); }

void drawcharbox(uint8_t character, int16_t x, int16_t y) {
  drawtextbox(driver::shared::onecharacter(character), x, y);
}

}  // namespace mcga
