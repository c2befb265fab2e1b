// The CGA build's display driver: mode 4, 320 by 200 pixels of two bits
// (four a byte, the leftmost in bits 7-6) at B800h in two banks, even rows
// from 0000h and odd rows from 2000h, one display page and a back buffer.
// Colour words are 2-bit pattern words: a byte of one is four pixels
// (55h solid colour 1), fills take its high byte on even rows and its low
// byte on odd rows.
#pragma once

#include <cstdint>

#include "drivers/mcga/driver.h"

namespace cga {

using driver::farptr;

// The table of entries of this build; select() makes it driver::current.
extern const driver::entries table;
void select();

constexpr uint16_t banks = 2;
constexpr const char* windowblockname = "CGA WINDOW";

// Mode, screen and windows.
void initvideo();
void clearscreen(uint16_t colour);
driver::window& currentwindow();
farptr rowtablespace();
farptr screenwindow();
farptr windowdef(uint16_t width, uint16_t height, uint16_t planemask);
// The Tandy build draws with this one as well: the clip rectangle in whole
// bytes, the colour's high byte on even rows and its low byte on odd rows.
void clearwindow(uint16_t colour);

// Spans with the colour byte by row and the pattern's low byte on even rows.
void solidspans(const int16_t* left, const int16_t* right, int16_t firstrow, int16_t rows, uint16_t colour);
void stipplespans(const int16_t* left, const int16_t* right, int16_t firstrow, int16_t rows, uint16_t colour);
void setstipple(const int16_t* left, const int16_t* right, int16_t firstrow, int16_t rows, uint16_t colour,
                uint16_t pattern);
void setfontcolours(uint16_t foreground, uint16_t background);

// Colour maps: "!cg0" items hold for each 256-colour value its four 2-bit
// colours of a 2 x 2 cell, bits 7-6 for an even row and even column, then
// even row and odd column, odd row and even column, odd row and odd column.
// The colour-map tables hold each position's colour repeated over the byte;
// the planar table turns a byte of two EGA pixels into their CGA pixels, the
// even row's in the high nibble and the odd row's in the low nibble.
void setcolourmap(farptr map);
void setcgamap(farptr map);
uint8_t colourmaptable(int position, uint8_t value);
uint8_t planartable(uint8_t pair);
void loadcolourmap(farptr bundle, char which);

// Shape files: the build's loader and its conversions.
farptr loadadaptershapes(const char* name, int16_t fatal);
uint16_t convertedsize(farptr bundle);
void converttonative(farptr source, farptr destination);
uint16_t planarconvertedsize(farptr bundle);
void planartocga(farptr source, farptr destination);
farptr convertplanar(const char* name, farptr bundle);

}  // namespace cga
