// The EGA build's display driver: mode 0Dh, 320 by 200 pixels in four bit
// planes at A000h (eight pixels a byte, the top bit leftmost), two hardware
// display pages at 0000h and 2000h, and windows in memory kept plane by plane.
#pragma once

#include <cstdint>

#include "drivers/mcga/driver.h"

namespace ega {

using driver::farptr;

// The table of entries of this build; select() makes it driver::current.
extern const driver::entries table;
void select();

constexpr uint16_t screensegment = 0xA000;
constexpr uint16_t rowbytes = 40;  // a row of the 320-pixel screen
constexpr int maxpages = 8;
constexpr const char* windowblockname = "EGA WINDOW";

// Mode, screen, windows and pages.
void initvideo();
void setvideopages(uint16_t width, uint16_t height, uint16_t count);
void clearscreen(uint16_t colour);
driver::window& currentwindow();
farptr rowtablespace();
farptr windowdef(uint16_t width, uint16_t height, uint16_t planemask);
void clearwindow(uint16_t colour);
void drawhidden();
void drawvisible();
void flippage();
void showpage();
uint16_t displayedpage();
uint16_t drawpageindex();
farptr videopage(uint16_t index);  // the page's descriptor; null for a page not made

// Pixels, rectangles, spans, lines.
void plotpixel(int16_t x, int16_t y, uint16_t colour);
void plotpixelnc(int16_t x, int16_t y, uint16_t colour);
void fillrect(int16_t x, int16_t y, int16_t width, int16_t height, uint16_t colour);
void fillrectnc(int16_t x, int16_t y, int16_t width, int16_t height, uint16_t colour);
void xorrect(int16_t x, int16_t y, int16_t width, int16_t height, uint16_t colour);
void xorrectnc(int16_t x, int16_t y, int16_t width, int16_t height, uint16_t colour);
void andrect(int16_t x, int16_t y, int16_t width, int16_t height, uint16_t colour);
void andrectnc(int16_t x, int16_t y, int16_t width, int16_t height, uint16_t colour);
void orrect(int16_t x, int16_t y, int16_t width, int16_t height, uint16_t colour);
void orrectnc(int16_t x, int16_t y, int16_t width, int16_t height, uint16_t colour);
void copyrect(int16_t x, int16_t y, int16_t width, int16_t height, int16_t dx);
void solidspans(const int16_t* left, const int16_t* right, int16_t firstrow, int16_t rows, uint16_t colour);
void ditherspans(const int16_t* left, const int16_t* right, int16_t firstrow, int16_t rows, uint16_t colour);
void stipplespans(const int16_t* left, const int16_t* right, int16_t firstrow, int16_t rows, uint16_t colour);
void setdither(const int16_t* left, const int16_t* right, int16_t firstrow, int16_t rows, uint16_t colour,
               uint16_t secondcolour, uint16_t pattern);
void setstipple(const int16_t* left, const int16_t* right, int16_t firstrow, int16_t rows, uint16_t colour,
                uint16_t pattern);
void plotline(const engine::polygon::edgerecord* edge);

// Raw shape blits.
void andshapecliphot(farptr s, int16_t x, int16_t y);
void andshapeclipxy(farptr s, int16_t x, int16_t y);
void andshapeclippos(farptr s);
void andshapehot(farptr s, int16_t x, int16_t y);
void andshapexy(farptr s, int16_t x, int16_t y);
void andshapepos(farptr s);
void putshapecliphot(farptr s, int16_t x, int16_t y);
void putshapeclipxy(farptr s, int16_t x, int16_t y);
void putshapeclippos(farptr s);
void putshapehot(farptr s, int16_t x, int16_t y);
void putshapexy(farptr s, int16_t x, int16_t y);
void putshapepos(farptr s);
void orshapecliphot(farptr s, int16_t x, int16_t y);
void orshapeclipxy(farptr s, int16_t x, int16_t y);
void orshapeclippos(farptr s);
void orshapehot(farptr s, int16_t x, int16_t y);
void orshapexy(farptr s, int16_t x, int16_t y);
void orshapepos(farptr s);

// Packed shapes and the four-plane packer.
void andpackedhot(farptr s, int16_t x, int16_t y);
void andpackedxy(farptr s, int16_t x, int16_t y);
void andpackedpos(farptr s);
void putpackedcliphot(farptr s, int16_t x, int16_t y);
void putpackedclipxy(farptr s, int16_t x, int16_t y);
void putpackedclippos(farptr s);
void putpackedhot(farptr s, int16_t x, int16_t y);
void putpackedxy(farptr s, int16_t x, int16_t y);
void putpackedpos(farptr s);
void orpackedhot(farptr s, int16_t x, int16_t y);
void orpackedxy(farptr s, int16_t x, int16_t y);
void orpackedpos(farptr s);
void packshapes(farptr source, farptr destination);
uint32_t packedbound(farptr source);  // bytes that packshapes never exceeds
// Packs one block; returns the bytes written, or -1 when more than limit would be.
int32_t packblock(uint32_t source, uint32_t n, uint8_t* out, uint32_t limit);

// Keyed, scaled, dissolving and grabbing blits.
void putkeyedcliphot(farptr s, int16_t x, int16_t y);
void putkeyedclipxy(farptr s, int16_t x, int16_t y);
void putkeyedclippos(farptr s);
void putkeyedhot(farptr s, int16_t x, int16_t y);
void putkeyedxy(farptr s, int16_t x, int16_t y);
void putkeyedpos(farptr s);
void zoomshapecliphot(uint16_t scale, farptr s, int16_t x, int16_t y);
void zoomshapeclipxy(uint16_t scale, farptr s, int16_t x, int16_t y);
void zoomshapeclippos(uint16_t scale, farptr s);
void zoomshapehot(uint16_t scale, farptr s, int16_t x, int16_t y);
void zoomshapexy(uint16_t scale, farptr s, int16_t x, int16_t y);
void zoomshapepos(uint16_t scale, farptr s);
void dissolvexy(farptr s, uint16_t step, int16_t x, int16_t y);
void dissolvepos(farptr s, uint16_t step);
void getshapehot(farptr s, int16_t x, int16_t y);
void getshapexy(farptr s, int16_t x, int16_t y);
void getshapepos(farptr s);

// Text.
void drawtext(const char* text, int16_t x, int16_t y);
void drawtextcur(const char* text);
void drawtextbox(const char* text, int16_t x, int16_t y);
void drawtextboxcur(const char* text);
void drawcharbox(uint8_t character, int16_t x, int16_t y);
void setfontcolours(uint16_t foreground, uint16_t background);

// Shape files, colour maps and the dither tables, pointer shapes.
farptr loadadaptershapes(const char* name, int16_t fatal);
farptr loadpackedshapes(const char* name, int16_t fatal);
uint16_t convertedsize(farptr bundle);
void converttonative(farptr source, farptr destination);
void setcolourmap(farptr map);
void loadcolourmap(farptr bundle, char which);
void resetdithertables();
uint8_t dithered(uint8_t index, bool odd);  // the colour a 256-colour index takes
void loadmousecursors(farptr windows[3]);

}  // namespace ega
