// The drawing of the builds that keep several pixels in a byte of one plane
// (CGA four of two bits, Tandy two of four bits, the leftmost pixel in the top
// bits) on a one-page screen at B800h whose rows lie in banks: the screen
// and windows, pixels, rectangles, spans, lines, text and shape blits, the
// same code for both builds. The pixel format comes from the current build's
// pixels per byte; rows are found through the current window's row table in
// the build's data block; what differs between the builds beyond the format
// (how a 256-colour value becomes a pixel, the dissolve's masks) comes in a
// blitrules record.
#pragma once

#include <cstdint>

#include "drivers/mcga/driver.h"

namespace engine::polygon {
struct edgerecord;
}

namespace multipixel {

using driver::farptr;

constexpr uint16_t screensegment = 0xB800;
constexpr uint16_t bankbytes = 0x2000;
constexpr uint16_t bankused = 8000;  // the rows of one bank

// The build's data block: the screen descriptor and the screen's row table,
// then the row-table space with its mark word.
constexpr uint16_t screendescriptor = 0;
constexpr uint16_t screenrows = 30;
constexpr uint16_t spacemark = screenrows + 2 * 200;
constexpr uint16_t spacestart = spacemark + 2;
constexpr uint16_t spaceend = spacestart + driver::rowtablespacesize;
constexpr uint16_t databytes = spaceend;

// Reserves the data block under the name and writes the screen's descriptor,
// row y of its row table at bank (y mod banks) and 320 / pixels per byte
// bytes a row within the bank, and an empty row-table space; returns its
// segment.
uint16_t reservedata(const char* name, uint16_t pixelsperbyte, uint16_t banks);
driver::window screenvalue(uint16_t pixelsperbyte);

// The entries that are the same in both builds, on the current build.
void clearscreen(uint16_t banks, uint16_t colour);
farptr windowdef(const char* blockname, uint16_t width, uint16_t height);
void clearwindow(uint16_t colour);
void copyrect(int16_t x, int16_t y, int16_t width, int16_t height, int16_t dx);
void plotpixel(int16_t x, int16_t y, uint16_t colour);
void plotpixelnc(int16_t x, int16_t y, uint16_t colour);
void fillrect(int16_t x, int16_t y, int16_t width, int16_t height, uint16_t colour);
void fillrectnc(int16_t x, int16_t y, int16_t width, int16_t height, uint16_t colour);
void xorrect(int16_t x, int16_t y, int16_t width, int16_t height, uint16_t colour);
void xorrectnc(int16_t x, int16_t y, int16_t width, int16_t height, uint16_t colour);
void plotline(const engine::polygon::edgerecord* edge);

// Span fillers. byrow: the colour byte is the word's high byte on even rows
// and its low byte on odd rows (otherwise its low byte on every row). The
// patterned fillers take the pattern word's low byte on even rows and its
// high byte on odd rows, and leave the word as it is.
void solidspans(const int16_t* left, const int16_t* right, int16_t firstrow, int16_t rows, uint16_t colour,
                bool byrow);
void ditherspans(const int16_t* left, const int16_t* right, int16_t firstrow, int16_t rows, uint16_t colour);
void stipplespans(const int16_t* left, const int16_t* right, int16_t firstrow, int16_t rows, uint16_t colour,
                  bool byrow);
// The two that store the pattern word (and the second colour) first.
void setdither(const int16_t* left, const int16_t* right, int16_t firstrow, int16_t rows, uint16_t colour,
               uint16_t secondcolour, uint16_t pattern);
void setstipple(const int16_t* left, const int16_t* right, int16_t firstrow, int16_t rows, uint16_t colour,
                uint16_t pattern, bool byrow);
// The pattern bits of destination byte `offset` for a pattern byte, each
// widened to the pixel's bits (pixel x takes pattern bit 7 - x mod 8 where
// rows start on whole pattern widths).
uint8_t patternmask(uint8_t pattern, uint16_t offset);

// Text in the font's colours, each a pixel value of the format.
void drawtext(const char* text, int16_t x, int16_t y);
void drawtextcur(const char* text);
void drawtextbox(const char* text, int16_t x, int16_t y);
void drawtextboxcur(const char* text);
void drawcharbox(uint8_t character, int16_t x, int16_t y);

// Shape blits.
enum class mode { andmode, copymode, ormode };
enum class place { hot, xy, pos };

struct blitrules {
  // The unclipped raw pos entries draw at the byte column of the stored x.
  bool roundpos;
  // A clipped raw blit whose whole bytes end at the clip's left byte still
  // draws the pixels carried into it.
  bool lonecarry;
  // The pixel a 256-colour value gives at column x on a row of the phase.
  uint8_t (*mapped)(uint8_t value, int32_t x, uint32_t phase);
  // The phase of the first drawn row of a keyed or scaled blit, from the
  // stored y and the placed left edge.
  uint32_t (*keyedphase)(int16_t posy, int32_t left, bool clipped);
  uint32_t (*zoomphase)(int16_t posy, int32_t left);
  // The bits a dissolve step takes from byte k of a row of class c.
  uint8_t (*dissolvemask)(uint32_t c, uint32_t k);
};

void raw(const blitrules& rules, farptr shape, place how, int16_t x, int16_t y, mode m, bool clip);
void packed(farptr shape, place how, int16_t x, int16_t y, mode m, bool clip);
void keyed(const blitrules& rules, farptr shape, place how, int16_t x, int16_t y, bool clip);
void zoom(const blitrules& rules, uint16_t scale, farptr shape, place how, int16_t x, int16_t y, bool clip);
void dissolve(const blitrules& rules, farptr shape, uint16_t step, place how, int16_t x, int16_t y);
void grab(farptr shape, place how, int16_t x, int16_t y);

// Shape files of both builds: the build's own shapes packed in memory, and
// the mouse pointer's three windows drawn from the main shape file.
farptr loadpackedshapes(const char* name, int16_t fatal);
void loadmousecursors(farptr windows[3]);

// A conversion of every shape of a bundle into a new block: the count and
// names copied, each entry's offset, its header (the source's first 12
// bytes, the plane bytes 0) and `bytes` of data, zeroed, for `convert` to
// fill, and after the last the total size (the end offset + 6 + 8 n).
// Shapes that would not fit the block are left out.
using shapeconverter = void (*)(const driver::shape& from, farptr data, driver::shape& to, uint8_t* out);
void convertshapes(farptr source, farptr destination, uint32_t (*bytes)(const driver::shape&),
                   shapeconverter convert);
// Paragraphs of such a block: (16 + 8 n + the sum of 16 + bytes + 16) / 16,
// or more than FFFFh when it would not fit a block.
uint32_t convertedparagraphs(farptr source, uint32_t (*bytes)(const driver::shape&));

// A four-plane shape of f bytes a plane as a picture of four bits a pixel,
// 4 f bytes, two pixels a byte: every pixel the planes that are all ones
// (the high nibble of plane byte 13), then each data block k whose plane
// nibble (the low nibble of byte 12 + k) is not 0, in order, ORs that
// nibble into the pixels of its set bits.
void planarnibbles(const driver::shape& s, farptr data, uint8_t* out);

// The steps of the builds' loaders. A file's form by its extension, without
// regard to case; a bad file released and refused (fatal with
// "loadshapes - %s BAD SHAPE FILE", else 0).
bool hasextension(const char* file, const char* extension);
farptr refusefile(farptr bundle, const char* file, int16_t fatal);
// A 256-colour form: checked, its shapes stored by layout put back into rows
// (reorder), converted to the build's format through its colour map.
farptr loadconverted(const char* file, int16_t fatal, bool packed, bool reorder);
// A four-plane form: checked, refused when its conversion (`bytes` a shape,
// `spare` paragraphs more) would not fit a block, its blocks stored by
// columns put back into rows through a work block of `unflip` paragraphs
// (none for 0), and converted.
struct planarform {
  uint32_t (*bytes)(const driver::shape&);
  uint16_t spare;
  farptr (*convert)(const char* file, farptr bundle);
};
farptr loadplanar(const char* file, int16_t fatal, bool packed, uint16_t unflip, const planarform& form);

}  // namespace multipixel

// The 72 shape entries of a build on the blits above, with its rules.
#define MULTIPIXEL_SHAPE_ENTRIES(rules)                                                                         \
  void andshapecliphot(farptr s, int16_t x, int16_t y) { raw(rules, s, place::hot, x, y, mode::andmode, true); } \
  void andshapeclipxy(farptr s, int16_t x, int16_t y) { raw(rules, s, place::xy, x, y, mode::andmode, true); }   \
  void andshapeclippos(farptr s) { raw(rules, s, place::pos, 0, 0, mode::andmode, true); }                     \
  void andshapehot(farptr s, int16_t x, int16_t y) { raw(rules, s, place::hot, x, y, mode::andmode, false); }    \
  void andshapexy(farptr s, int16_t x, int16_t y) { raw(rules, s, place::xy, x, y, mode::andmode, false); }      \
  void andshapepos(farptr s) { raw(rules, s, place::pos, 0, 0, mode::andmode, false); }                        \
  void putshapecliphot(farptr s, int16_t x, int16_t y) { raw(rules, s, place::hot, x, y, mode::copymode, true); } \
  void putshapeclipxy(farptr s, int16_t x, int16_t y) { raw(rules, s, place::xy, x, y, mode::copymode, true); }   \
  void putshapeclippos(farptr s) { raw(rules, s, place::pos, 0, 0, mode::copymode, true); }                     \
  void putshapehot(farptr s, int16_t x, int16_t y) { raw(rules, s, place::hot, x, y, mode::copymode, false); }    \
  void putshapexy(farptr s, int16_t x, int16_t y) { raw(rules, s, place::xy, x, y, mode::copymode, false); }      \
  void putshapepos(farptr s) { raw(rules, s, place::pos, 0, 0, mode::copymode, false); }                        \
  void orshapecliphot(farptr s, int16_t x, int16_t y) { raw(rules, s, place::hot, x, y, mode::ormode, true); }    \
  void orshapeclipxy(farptr s, int16_t x, int16_t y) { raw(rules, s, place::xy, x, y, mode::ormode, true); }      \
  void orshapeclippos(farptr s) { raw(rules, s, place::pos, 0, 0, mode::ormode, true); }                        \
  void orshapehot(farptr s, int16_t x, int16_t y) { raw(rules, s, place::hot, x, y, mode::ormode, false); }       \
  void orshapexy(farptr s, int16_t x, int16_t y) { raw(rules, s, place::xy, x, y, mode::ormode, false); }         \
  void orshapepos(farptr s) { raw(rules, s, place::pos, 0, 0, mode::ormode, false); }                           \
  void andpackedhot(farptr s, int16_t x, int16_t y) { packed(s, place::hot, x, y, mode::andmode, false); }        \
  void andpackedxy(farptr s, int16_t x, int16_t y) { packed(s, place::xy, x, y, mode::andmode, false); }          \
  void andpackedpos(farptr s) { packed(s, place::pos, 0, 0, mode::andmode, false); }                            \
  void putpackedcliphot(farptr s, int16_t x, int16_t y) { packed(s, place::hot, x, y, mode::copymode, true); }    \
  void putpackedclipxy(farptr s, int16_t x, int16_t y) { packed(s, place::xy, x, y, mode::copymode, true); }      \
  void putpackedclippos(farptr s) { packed(s, place::pos, 0, 0, mode::copymode, true); }                        \
  void putpackedhot(farptr s, int16_t x, int16_t y) { packed(s, place::hot, x, y, mode::copymode, false); }       \
  void putpackedxy(farptr s, int16_t x, int16_t y) { packed(s, place::xy, x, y, mode::copymode, false); }         \
  void putpackedpos(farptr s) { packed(s, place::pos, 0, 0, mode::copymode, false); }                           \
  void orpackedhot(farptr s, int16_t x, int16_t y) { packed(s, place::hot, x, y, mode::ormode, false); }          \
  void orpackedxy(farptr s, int16_t x, int16_t y) { packed(s, place::xy, x, y, mode::ormode, false); }            \
  void orpackedpos(farptr s) { packed(s, place::pos, 0, 0, mode::ormode, false); }                              \
  void putkeyedcliphot(farptr s, int16_t x, int16_t y) { keyed(rules, s, place::hot, x, y, true); }              \
  void putkeyedclipxy(farptr s, int16_t x, int16_t y) { keyed(rules, s, place::xy, x, y, true); }                \
  void putkeyedclippos(farptr s) { keyed(rules, s, place::pos, 0, 0, true); }                                  \
  void putkeyedhot(farptr s, int16_t x, int16_t y) { keyed(rules, s, place::hot, x, y, false); }                 \
  void putkeyedxy(farptr s, int16_t x, int16_t y) { keyed(rules, s, place::xy, x, y, false); }                   \
  void putkeyedpos(farptr s) { keyed(rules, s, place::pos, 0, 0, false); }                                     \
  void zoomshapecliphot(uint16_t k, farptr s, int16_t x, int16_t y) { zoom(rules, k, s, place::hot, x, y, true); } \
  void zoomshapeclipxy(uint16_t k, farptr s, int16_t x, int16_t y) { zoom(rules, k, s, place::xy, x, y, true); }   \
  void zoomshapeclippos(uint16_t k, farptr s) { zoom(rules, k, s, place::pos, 0, 0, true); }                     \
  void zoomshapehot(uint16_t k, farptr s, int16_t x, int16_t y) { zoom(rules, k, s, place::hot, x, y, false); }    \
  void zoomshapexy(uint16_t k, farptr s, int16_t x, int16_t y) { zoom(rules, k, s, place::xy, x, y, false); }      \
  void zoomshapepos(uint16_t k, farptr s) { zoom(rules, k, s, place::pos, 0, 0, false); }                        \
  void dissolvexy(farptr s, uint16_t step, int16_t x, int16_t y) { dissolve(rules, s, step, place::xy, x, y); }    \
  void dissolvepos(farptr s, uint16_t step) { dissolve(rules, s, step, place::pos, 0, 0); }                      \
  void getshapehot(farptr s, int16_t x, int16_t y) { grab(s, place::hot, x, y); }                                \
  void getshapexy(farptr s, int16_t x, int16_t y) { grab(s, place::xy, x, y); }                                  \
  void getshapepos(farptr s) { grab(s, place::pos, 0, 0); }
