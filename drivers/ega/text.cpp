// Text of the EGA build: glyphs of the current font put into the four planes,
// transparent (the glyph's pixels in the foreground colour) or opaque (the
// whole cell in the foreground and background colours). On a video page the
// set/reset registers give the planes in which the two colours agree their
// common bit, so that one or two passes of glyph bytes finish a cell.
#include <cstddef>

#include "drivers/ega/ega.h"
#include "drivers/ega/planar.h"
#include "drivers/mcga/shared.h"

namespace ega {
namespace {

using namespace planar;
using driver::font;

uint16_t fontword(uint16_t offset) { return pc::peek16(farptr(driver::shared::fontsegment(), offset)); }

struct glyphplace {
  uint16_t at;       // the glyph's bytes in the font segment
  uint16_t bytes;    // per glyph row
  uint16_t height;
  int32_t x, y;      // the cursor
  uint16_t advance;
};

uint8_t glyphbyte(const glyphplace& g, int32_t row, int32_t i) {
  if (i < 0 || i >= g.bytes) return 0;
  return pc::peek8(farptr(driver::shared::fontsegment(), static_cast<uint16_t>(g.at + row * g.bytes + i)));
}

uint16_t destination(const glyphplace& g, int32_t row, int32_t column) {
  const driver::window& c = currentwindow();
  return static_cast<uint16_t>(rowoffset(c, g.y) + row * c.bytesperrow + bytecolumn(g.x) + column);
}

// The bits of a glyph row that fall into destination byte j of the row, at
// the cursor's shift; invert gives the bits of the background.
uint8_t shifted(const glyphplace& g, int32_t row, int32_t j, bool invert) {
  int s = g.x & 7;
  auto byte = [&](int32_t i) {
    uint8_t b = glyphbyte(g, row, i);
    return static_cast<uint8_t>(invert ? ~b : b);
  };
  if (s == 0) return byte(j);
  return static_cast<uint8_t>(byte(j - 1) << (8 - s) | byte(j) >> s);
}

// The cell of opaque text: `width` pixels from the cursor, as masks of the
// destination bytes.
int32_t cellbytes(const glyphplace& g, int32_t width) {
  return width <= 0 ? 0 : bytecolumn(g.x + width - 1) - bytecolumn(g.x) + 1;
}
uint8_t cellmask(const glyphplace& g, int32_t width, int32_t j) {
  uint8_t mask = 0xFF;
  if (j == 0) mask &= firstmask(g.x);
  if (j == cellbytes(g, width) - 1) mask &= lastmask(g.x + width - 1);
  return mask;
}

void transparentglyph(const glyphplace& g, uint8_t fg) {
  const driver::window& c = currentwindow();
  int s = g.x & 7;
  if (onscreen(c)) {
    pc::egaadapter& vga = pc::ega();
    setmapmask(0xFF);
    auto put = [&](uint16_t at, uint8_t bits) {
      graphics(bitmask, bits);
      vga.read(at);
      vga.write(at, bits);
    };
    for (int32_t row = 0; row < g.height; ++row)
      for (int32_t i = 0; i < g.bytes; ++i) {
        uint8_t bits = glyphbyte(g, row, i);
        put(destination(g, row, i), static_cast<uint8_t>(bits >> s));
        if (s != 0) put(destination(g, row, i + 1), static_cast<uint8_t>(bits << (8 - s)));
      }
    return;
  }
  for (int p = 0; p < 4; ++p) {
    uint16_t segment = planesegment(c, p);
    if (segment == 0) continue;
    for (int32_t row = 0; row < g.height; ++row)
      for (int32_t j = 0; j < g.bytes + (s != 0); ++j) {
        uint8_t& d = planebyte(segment, destination(g, row, j));
        uint8_t bits = shifted(g, row, j, false);
        d = (fg >> p & 1) ? (d | bits) : static_cast<uint8_t>(d & ~bits);
      }
  }
}

// Writes one pass of a cell on a video page: the (inverted) glyph bits under
// the cell's masks, each byte after a latch-loading read.
void screencell(const glyphplace& g, int32_t width, bool invert) {
  pc::egaadapter& vga = pc::ega();
  for (int32_t row = 0; row < g.height; ++row)
    for (int32_t j = 0; j < cellbytes(g, width); ++j) {
      uint16_t at = destination(g, row, j);
      graphics(bitmask, cellmask(g, width, j));
      vga.read(at);
      vga.write(at, shifted(g, row, j, invert));
    }
}

void opaqueglyph(const glyphplace& g, uint8_t fg, uint8_t bg) {
  const driver::window& c = currentwindow();
  auto agree = static_cast<uint8_t>(~(fg ^ bg));
  if (onscreen(c)) {
    // A whole-byte cell where the glyph and its advance are byte-aligned,
    // otherwise exactly the advance.
    int32_t width = (g.x & 7) == 0 && g.advance % 8 == 0 ? 8 * g.bytes : g.advance;
    setmapmask(fg | agree);
    screencell(g, width, false);
    if (~fg & bg & 0x0F) {
      setmapmask(bg | agree);
      screencell(g, width, true);
    }
    return;
  }
  int32_t width = 8 * g.bytes;  // in a window the cell is always whole glyph bytes
  for (int p = 0; p < 4; ++p) {
    uint16_t segment = planesegment(c, p);
    if (segment == 0) continue;
    bool f = fg >> p & 1, b = bg >> p & 1;
    for (int32_t row = 0; row < g.height; ++row)
      for (int32_t j = 0; j < cellbytes(g, width); ++j) {
        uint8_t& d = planebyte(segment, destination(g, row, j));
        uint8_t bits = f == b ? (f ? 0xFF : 0x00) : shifted(g, row, j, b);
        d = merged(d, bits, cellmask(g, width, j), blitmode::copymode);
      }
  }
}

void drawstring(const char* text, bool box) {
  const driver::window& c = currentwindow();
  auto fg = static_cast<uint8_t>(fontword(offsetof(font, foreground)) & 0x0F);
  auto bg = static_cast<uint8_t>(fontword(offsetof(font, background)) & 0x0F);
  if (onscreen(c)) {
    graphics(enablesetreset, static_cast<uint8_t>(box ? ~(fg ^ bg) : ~fg));
    graphics(setreset, box ? static_cast<uint8_t>(fg & bg) : uint8_t{0});
  }
  driver::shared::eachglyph(text, false, [&](uint16_t at) {
    glyphplace g{at, static_cast<uint16_t>(fontword(offsetof(font, bytesperrow)) & 0xFF),
                 fontword(offsetof(font, height)), static_cast<int16_t>(fontword(offsetof(font, cursorx))),
                 static_cast<int16_t>(fontword(offsetof(font, cursory))), fontword(offsetof(font, advance))};
    if (box) opaqueglyph(g, fg, bg);
    else transparentglyph(g, fg);
  });
  graphics(enablesetreset, 0);
  graphics(bitmask, 0xFF);
}

}  // namespace

void drawtext(const char* text, int16_t x, int16_t y) {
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

void setfontcolours(uint16_t foreground, uint16_t background) {
  driver::shared::setfontcoloursmasked(foreground, background, 0x0F);
}

}  // namespace ega
