// Routines that several display drivers share: setwindow and the clip setting
// (every build), the page handling of the one-page builds (MCGA, CGA, Tandy),
// drawdisc, the font state and the walk of a string's glyphs (every build),
// the one-plane shape packer (MCGA, CGA, Tandy), the packed loading, the
// pointer's windows and the geometry of a scaled blit. They draw through
// driver::current.
#pragma once

#include <cstddef>
#include <cstdint>

#include "drivers/mcga/driver.h"

namespace driver::shared {

// Forgets the back buffer and the current font; each build's initvideo calls
// it with the far address of its screen descriptor.
void reset(farptr screenwindow);
farptr screenwindow();

// Windows.
void setwindow(farptr window);
void setwindowclip(farptr window, int16_t left, int16_t right, int16_t top, int16_t bottom);
void setclip(int16_t left, int16_t right, int16_t top, int16_t bottom);
// Rows of a window: the screen's 200, or the height in its block's header.
uint16_t windowheight(const window& w);

// Pages of the one-page builds.
void drawhidden();
void flippage();
void drawvisible();
uint16_t displayedpage();
farptr backbuffer();  // null until the first drawhidden or flippage

// The filled disc, size pixels wide and size * 13/16 rows high.
void drawdisc(int16_t x, int16_t y, uint16_t size, uint16_t colour);
// Half-widths of the disc rows of half-height b (1 to 39), outermost first.
constexpr int discprofilelimit = 40;
uint8_t discprofile(int b, int i);

// Font state.
void settextpos(int16_t x, int16_t y);
void savefont(fontstate* state);
void restorefont(const fontstate* state);
void setfont(farptr font);
uint16_t fontsegment();
void setfontcoloursmasked(uint16_t foreground, uint16_t background, uint16_t mask);
// The two bytes the box entries draw a single character from.
const char* onecharacter(uint8_t character);

// Walks a string in the current font: a character without a glyph is skipped,
// and a carriage return or line feed without one returns the cursor to the
// left margin a line lower; a proportional glyph's width byte first becomes
// the advance and sets the bytes per glyph row (only the low byte of that
// word when `lowbyte`, as the MCGA build keeps it). draw(glyph) gets the
// offset of the glyph's first row; the cursor then moves on by the advance.
template <class F>
void eachglyph(const char* text, bool lowbyte, F draw) {
  const uint16_t segment = fontsegment();
  auto word = [segment](size_t at) { return pc::peek16(farptr(segment, static_cast<uint16_t>(at))); };
  auto setword = [segment](size_t at, uint16_t v) { pc::poke16(farptr(segment, static_cast<uint16_t>(at)), v); };
  for (; *text; ++text) {
    auto code = static_cast<uint8_t>(*text);
    uint16_t glyph = word(offsetof(font, glyph) + 2 * code);
    if (glyph == 0) {
      if (code == 13 || code == 10) {
        setword(offsetof(font, cursorx), word(offsetof(font, leftmargin)));
        setword(offsetof(font, cursory), static_cast<uint16_t>(word(offsetof(font, cursory)) + word(offsetof(font, lineheight))));
      }
      continue;
    }
    if (word(offsetof(font, proportional)) & 0xFF) {
      uint8_t width = pc::peek8(farptr(segment, glyph++));
      setword(offsetof(font, advance), width);
      if (lowbyte) pc::poke8(farptr(segment, offsetof(font, bytesperrow)), static_cast<uint8_t>((width + 7) / 8));
      else setword(offsetof(font, bytesperrow), static_cast<uint16_t>((width + 7) / 8));
    }
    draw(glyph);
    setword(offsetof(font, cursorx), static_cast<uint16_t>(word(offsetof(font, cursorx)) + word(offsetof(font, advance))));
  }
}

// Shape files the way every build keeps them packed in memory: a cached block
// of the name, or the bundle of the build's adapter loader packed by `pack`
// into a block reserved for the worst case `bound` gives and shrunk to what
// was written.
farptr loadpacked(const char* name, int16_t fatal, uint32_t (*bound)(farptr), void (*pack)(farptr, farptr));

// The mouse pointer's windows from the loaded main shape file (which is
// released): the picture "smou" and the mask "mmou" each drawn into a window
// of its size, and a third window one byte column wider for what lies under
// the pointer; the screen is then the drawing target.
void pointerwindows(farptr bundle, farptr windows[3]);

// Where a scaled blit draws and which source pixel comes first: the drawn
// rectangle after the clip, the placed x before it, the 8.8 step between
// pixels, and the source column and row of the first pixel with their 8.8
// fractions (the source starts half a step in; every pixel the clip cuts
// moves it on by a step).
struct zoomed {
  int32_t x, y, width, height, placedx;
  uint32_t step, column, columnfraction, row, rowfraction;
};
// (x, y): the hotspot's place for hot, the top-left pixel otherwise. False
// when nothing is drawn: a scale below 2, a drawn size of 0, or all clipped
// (against the current window's pixel clip words).
bool placezoom(uint16_t scale, const shape& s, int32_t x, int32_t y, bool hot, bool clip, zoomed& z);

// The one-plane packer: every shape of the source bundle is run-length packed
// into the destination block, which is then shrunk to the packed size. Packing
// that would not fit the destination block ends the program (fatalerror);
// packedbound gives a size that always fits.
void packshapes(farptr source, farptr destination);
uint32_t packedbound(farptr source);
// Packs n bytes; returns the bytes written, or -1 when more than limit would be.
int32_t packbytes(const uint8_t* data, uint32_t n, uint8_t* out, uint32_t limit);

}  // namespace driver::shared
