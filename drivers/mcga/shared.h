// Routines that several display drivers share: setwindow and the clip setting
// (every build), the page handling of the one-page builds (MCGA, CGA, Tandy),
// drawdisc and the font state (every build) and the one-plane shape packer
// (MCGA, CGA, Tandy). They draw through driver::current.
#pragma once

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

// The one-plane packer: every shape of the source bundle is run-length packed
// into the destination block, which is then shrunk to the packed size. Packing
// that would not fit the destination block ends the program (fatalerror);
// packedbound gives a size that always fits.
void packshapes(farptr source, farptr destination);
uint32_t packedbound(farptr source);
// Packs n bytes; returns the bytes written, or -1 when more than limit would be.
int32_t packbytes(const uint8_t* data, uint32_t n, uint8_t* out, uint32_t limit);

}  // namespace driver::shared
