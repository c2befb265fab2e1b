// Text of the builds of several pixels a byte: each glyph bit becomes one
// pixel of the font's foreground (and, in the opaque entries, a clear bit
// one of its background) at any cursor x, the pixels beside the cell left
// as they are. The font's colours are pixel values of the format.
#include <algorithm>
#include <cstddef>

#include "drivers/cga/format.h"
#include "drivers/cga/multipixel.h"
#include "drivers/mcga/shared.h"

namespace multipixel {
namespace {

using driver::font;

uint16_t fontword(uint16_t offset) { return pc::peek16(farptr(driver::shared::fontsegment(), offset)); }

// Text is not clipped, but a glyph of a bad font may not write beyond the
// window's raster: pixels outside the window are left out.
void drawglyph(uint16_t at, bool box) {
  const format f = currentformat();
  const driver::window& c = driver::current->currentwindow();
  const uint16_t seg = dataseg(), fontseg = driver::shared::fontsegment();
  const segmentbytes raster(c.segment);
  auto fg = static_cast<uint8_t>(fontword(offsetof(font, foreground)) & f.value);
  auto bg = static_cast<uint8_t>(fontword(offsetof(font, background)) & f.value);
  auto x = static_cast<int16_t>(fontword(offsetof(font, cursorx)));
  auto y = static_cast<int16_t>(fontword(offsetof(font, cursory)));
  uint16_t bytesperrow = fontword(offsetof(font, bytesperrow));
  uint16_t height = fontword(offsetof(font, height));
  int32_t rows = static_cast<int32_t>(driver::shared::windowheight(c));
  int32_t firstrow = std::max<int32_t>(0, -y), endrow = std::min<int32_t>(height, rows - y);
  int32_t first = std::max<int32_t>(0, -x), end = std::min<int32_t>(8 * bytesperrow, c.width - x);
  for (int32_t row = firstrow; row < endrow; ++row) {
    uint16_t start = rowoffset(seg, c, y + row);
    auto glyphrow = static_cast<uint16_t>(at + row * bytesperrow);
    for (int32_t i = first; i < end; ++i) {
      int32_t px = x + i;
      bool set = pc::peek8(farptr(fontseg, static_cast<uint16_t>(glyphrow + i / 8))) & (0x80 >> (i % 8));
      if (!set && !box) continue;
      merge(raster[static_cast<uint16_t>(start + f.column(px))], f.placed(px, set ? fg : bg), f.pixelmask(px));
    }
  }
}

void drawstring(const char* text, bool box) {
  driver::shared::eachglyph(text, false, [box](uint16_t glyph) { drawglyph(glyph, box); });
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

}  // namespace multipixel
