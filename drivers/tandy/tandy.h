// The Tandy build's display driver: mode 9, 320 by 200 pixels of four bits
// (two a byte, the left one in the high nibble) at B800h in four banks, row
// y in bank y mod 4, one display page and a back buffer. Colour words are
// the colour in all four nibbles (colour x 1111h). The drawing is the CGA
// driver's of several pixels a byte; the window clearing is the CGA's, the
// font colours the EGA's.
#pragma once

#include <cstdint>

#include "drivers/mcga/driver.h"

namespace tandy {

using driver::farptr;

// The table of entries of this build; select() makes it driver::current.
extern const driver::entries table;
void select();

constexpr uint16_t banks = 4;
constexpr uint16_t sparememory = 0x400;  // paragraphs the arena leaves to DOS
constexpr const char* windowblockname = "TDY WINDOW";

// Mode, screen and windows. initvideo also turns the material colours into
// colour words, once, before any 3D drawing.
void initvideo();
void clearscreen(uint16_t colour);
driver::window& currentwindow();
farptr rowtablespace();
farptr screenwindow();
farptr windowdef(uint16_t width, uint16_t height, uint16_t planemask);

// The material colour and second-colour tables, stored as the EGA build's
// colour numbers, rewritten as colour words (colour n as n x 1111h, of its
// low four bits).
void materialwords();

// Dither tables from an "!eg0" colour map, whose byte for a 256-colour value
// holds the colour A of pixels of even x + y in its high nibble and the
// colour B of odd x + y in its low nibble: table 0 A in the left nibble,
// 1 B in the right, 2 B in the left, 3 A in the right.
void setcolourmap(farptr map);
uint8_t dithertable(int table, uint8_t value);
void loadcolourmap(farptr bundle, char which);

// Shape files: the build's loader and its conversions.
farptr loadadaptershapes(const char* name, int16_t fatal);
uint16_t convertedsize(farptr bundle);
void converttonative(farptr source, farptr destination);
uint16_t planarconvertedsize(farptr bundle);
void planartotandy(farptr source, farptr destination);
farptr convertplanar(const char* name, farptr bundle);

}  // namespace tandy
