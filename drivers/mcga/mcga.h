// The MCGA build's display driver: mode 13h, 320 by 200 pixels of one byte
// (a palette index) at A000h, one display page and a back buffer.
#pragma once

#include <cstdint>

#include "drivers/mcga/driver.h"

namespace mcga {

using driver::farptr;

// The table of entries of this build; select() makes it driver::current.
extern const driver::entries table;
// main calls this before pc::run, so the driver's entries are in place before the game's own code
// starts.
void select();

// Rasters are addressed by segment and 16-bit offset; a blit that passes the end of a segment
// wraps to its start instead of carrying into the next one.
constexpr uint16_t screensegment = 0xA000;
// 320 * 200 at one byte a pixel. This stays below 65536, so a 16-bit offset reaches the whole
// page: row 199 starts at 63680 and the last pixel lies at 63999.
constexpr uint16_t screenbytes = 64000;
constexpr const char* windowblockname = "MCGA WINDOW";

// Mode, screen, windows.
void initvideo();
void clearscreen(uint16_t colour);
// A reference to shared state, not a copy. A packed blit takes its clip bounds, row table and
// segment from here and holds the reference until the shape is decoded, so the window must not
// change during a blit.
driver::window& currentwindow();
farptr rowtablespace();
farptr screenwindow();
farptr windowdef(uint16_t width, uint16_t height, uint16_t planemask);
void clearwindow(uint16_t colour);
void copyrect(int16_t x, int16_t y, int16_t width, int16_t height, int16_t dx);

// Pixels, rectangles, spans, lines.
void plotpixel(int16_t x, int16_t y, uint16_t colour);
void plotpixelnc(int16_t x, int16_t y, uint16_t colour);
void fillrect(int16_t x, int16_t y, int16_t width, int16_t height, uint16_t colour);
void fillrectnc(int16_t x, int16_t y, int16_t width, int16_t height, uint16_t colour);
void xorrect(int16_t x, int16_t y, int16_t width, int16_t height, uint16_t colour);
void xorrectnc(int16_t x, int16_t y, int16_t width, int16_t height, uint16_t colour);
void solidspans(const int16_t* left, const int16_t* right, int16_t firstrow, int16_t rows, uint16_t colour);
void ditherspans(const int16_t* left, const int16_t* right, int16_t firstrow, int16_t rows, uint16_t colour);
void stipplespans(const int16_t* left, const int16_t* right, int16_t firstrow, int16_t rows, uint16_t colour);
void setdither(const int16_t* left, const int16_t* right, int16_t firstrow, int16_t rows, uint16_t colour,
               uint16_t secondcolour, uint16_t pattern);
void setstipple(const int16_t* left, const int16_t* right, int16_t firstrow, int16_t rows, uint16_t colour,
                uint16_t pattern);
void plotline(const engine::polygon::edgerecord* edge);

// Shape blits.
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
// ANDs the decoded bytes into the window: 0xFF leaves a byte as it was, 0 clears it. The hot spot
// lands on x, y, so x = 100 with a hotx of 8 puts the left column at 92. Nothing is clipped, so
// the caller must keep the shape inside the window.
void andpackedhot(farptr s, int16_t x, int16_t y);
void andpackedxy(farptr s, int16_t x, int16_t y);
// Takes the place from posx and posy in the shape's own header.
void andpackedpos(farptr s);
// Copies only what lies inside the window's clip. Hidden bytes are still decoded, because the
// stream can only be followed from its start, but they are not stored: a shape 20 wide placed at
// -5 with a left clip of 0 shows columns 5 to 19. Decoding ends early once it is below the last
// visible row.
void putpackedcliphot(farptr s, int16_t x, int16_t y);
void putpackedclipxy(farptr s, int16_t x, int16_t y);
void putpackedclippos(farptr s);
// Stores zeros like any other value, so no palette index is transparent here.
void putpackedhot(farptr s, int16_t x, int16_t y);
void putpackedxy(farptr s, int16_t x, int16_t y);
void putpackedpos(farptr s);
// ORs the decoded bytes in: 0 leaves the destination unchanged, and set bits add to those already
// there.
void orpackedhot(farptr s, int16_t x, int16_t y);
void orpackedxy(farptr s, int16_t x, int16_t y);
void orpackedpos(farptr s);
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
void settranslation(farptr table);
void settranslationpart(uint16_t first, uint16_t count, farptr bytes);
uint8_t translation(uint8_t value);
void resettranslation();

// Text.
void drawtext(const char* text, int16_t x, int16_t y);
void drawtextcur(const char* text);
void drawtextbox(const char* text, int16_t x, int16_t y);
void drawtextboxcur(const char* text);
void drawcharbox(uint8_t character, int16_t x, int16_t y);
void setfontcolours(uint16_t foreground, uint16_t background);

// Palette, shape files and pointer shapes.
void setdacblock(uint16_t first, uint16_t count, const uint8_t* rgb);
void setdacblockfar(uint16_t first, uint16_t count, farptr rgb);
farptr loadpackedshapes(const char* name, int16_t fatal);
void loadcolourmap(farptr bundle, char which);
void loadmousecursors(farptr windows[3]);

}  // namespace mcga
