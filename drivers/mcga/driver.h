// The display driver: the one drawing interface of the game. There is one
// implementation per adapter build (MCGA, EGA, CGA, Tandy); a program selects
// its build by pointing driver::current at that build's table of entries, and
// everything else draws through it without asking which adapter it runs on.
// Shared code reads the build's start-up constants and colour tables from the
// same table.
//
// Conventions: x in pixels, y in rows, on a 320 by 200 screen. Rectangles are
// x, y, width, height; clip rectangles left, right, top, bottom with right and
// bottom exclusive. Colours are adapter values: MCGA a palette index, EGA and
// Tandy the colour times 1111h, CGA a 2-bit pattern word. Windows, shapes,
// bundles and fonts live in emulated memory and are passed as far pointers;
// strings, span tables, edge records and font-state buffers are the caller's
// own data and are passed as host pointers valid for the call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/memory.h"

namespace engine::polygon {
struct edgerecord;
}

namespace driver {

using pc::farptr;

// A picture in memory; also the first 16 bytes of every window block.
struct shape {
  uint16_t width;   // bytes of one row of one data block
  uint16_t height;  // rows
  int16_t hotx, hoty;
  int16_t posx, posy;  // stored position
  uint8_t planes[4];   // EGA plane bytes; 14 and 15 also carry layout codes
};
static_assert(sizeof(shape) == 16);
static_assert(offsetof(shape, height) == 2);
static_assert(offsetof(shape, hotx) == 4);
static_assert(offsetof(shape, hoty) == 6);
static_assert(offsetof(shape, posx) == 8);
static_assert(offsetof(shape, posy) == 10);
static_assert(offsetof(shape, planes) == 12);
constexpr uint16_t shapeheader = sizeof(shape);

// A packed shape is the shape header followed, per data block, by signed code
// bytes: n = 1..127 then one byte repeated n times; -n = -1..-128 then n bytes
// as they are; 0 ends the block. The stream ignores row ends.
constexpr int8_t packedend = 0;
constexpr int packedmaxrun = 127;
constexpr int packedmaxliteral = 127;

// A bundle is a resource directory (engine/resources.h) of shapes and colour
// maps (keys beginning with '!'): total size dword, entry count word, four
// bytes of name per entry, a dword offset per entry from the data area, data.
constexpr uint32_t bundledirsize(uint16_t entries) { return 6 + 8 * static_cast<uint32_t>(entries); }

// The window descriptor: 15 words, followed in the row-table space by its
// row table (one word per row: the row's offset from the raster segment).
struct window {
  uint16_t displaystart;  // 0 except for EGA video pages
  uint16_t segment;       // raster (plane 0)
  uint16_t plane1, plane2, plane3;  // EGA only
  uint16_t rowtable;      // offset of the row table in the driver's data
  int16_t clipleftbyte;
  int16_t cliprightbyte;  // exclusive
  int16_t cliptop;
  int16_t clipbottom;     // exclusive
  uint16_t bytesperrow;
  uint16_t filler;        // EGA only: bytes after each plane block
  uint16_t width;         // pixels
  int16_t clipleft;       // pixels
  int16_t clipright;      // pixels, exclusive
};
static_assert(sizeof(window) == 30);
static_assert(offsetof(window, segment) == 2);
static_assert(offsetof(window, rowtable) == 10);
static_assert(offsetof(window, clipleftbyte) == 12);
static_assert(offsetof(window, cliprightbyte) == 14);
static_assert(offsetof(window, cliptop) == 16);
static_assert(offsetof(window, clipbottom) == 18);
static_assert(offsetof(window, bytesperrow) == 20);
static_assert(offsetof(window, filler) == 22);
static_assert(offsetof(window, width) == 24);
static_assert(offsetof(window, clipleft) == 26);
static_assert(offsetof(window, clipright) == 28);

// The row-table space of a driver: a word marking the bytes in use, then the
// space. Each window takes its descriptor and row table from it, a stack.
constexpr uint16_t rowtablespacesize = 3600;
constexpr uint16_t windowrowbytes(uint16_t height) { return static_cast<uint16_t>(30 + 2 * height); }

// A font file, loaded whole at offset 0 of its own segment.
struct font {
  uint16_t foreground;
  uint16_t background;
  int16_t leftmargin;
  uint16_t unused;
  int16_t cursorx;
  int16_t cursory;
  uint16_t bytesperrow;  // bytes of one glyph row (MCGA: low byte only)
  uint16_t height;       // glyph rows
  uint16_t advance;      // pixels the cursor moves after a glyph
  uint16_t lineheight;
  uint8_t proportional;  // nonzero: every glyph starts with its width byte
  uint8_t pad;
  uint16_t glyph[256];   // offset of each glyph in the segment; 0 = none
};
static_assert(offsetof(font, background) == 2);
static_assert(offsetof(font, leftmargin) == 4);
static_assert(offsetof(font, cursorx) == 8);
static_assert(offsetof(font, cursory) == 10);
static_assert(offsetof(font, bytesperrow) == 12);
static_assert(offsetof(font, height) == 14);
static_assert(offsetof(font, advance) == 16);
static_assert(offsetof(font, lineheight) == 18);
static_assert(offsetof(font, proportional) == 20);
static_assert(offsetof(font, glyph) == 22);
static_assert(sizeof(font) == 22 + 512);
constexpr uint16_t fontstatewords = 11;  // the part of a font that fontstate keeps

// A saved font: its first 11 words and its segment.
struct fontstate {
  uint16_t words[fontstatewords];
  uint16_t segment;
};
static_assert(sizeof(fontstate) == 24);

// The pattern of the dithered and stippled span fillers and the dithered
// fill's second colour. Pixel x of a row tests bit 7 - (x mod 8) of its row's
// byte; which byte serves the even rows is the build's (MCGA: the high byte).
struct spanpattern {
  uint16_t pattern;
  uint8_t second;
};

// The start-up constants of a build.
struct constants {
  uint16_t pixelsperbyte;
  uint16_t xalignmask;  // the negated pixels per byte
  uint16_t planecount;
  uint8_t twopages;
  uint8_t fullredrawpages;
  uint16_t sparememory = 0;  // paragraphs the arena leaves to DOS at its top (Tandy 400h)
  // Makes a font colour the colour word of the text field's cursor and the
  // fill beside its text (CGA 5555h, Tandy 1111h; the others take it as is).
  uint16_t fontcolourfactor = 1;
};

// Colour tables of a build, read by the shared code. The four material tables
// are given in the order start-up hands them to the 3D pipeline: colour,
// second colour (MCGA and CGA: the colour table again), kind, pattern.
constexpr int logicalcolourcount = 15;  // logical colours 1 to 15
constexpr int elementcount = 27;
constexpr int materialcount = 129;
enum materialkinds : uint16_t { materialsolid = 0, materialstippled = 1, materialdithered = 2 };
struct colourtables {
  const uint16_t* logicalcolours;  // 15 words, colours 1 to 15
  uint16_t colourcount;
  const uint16_t* elementcolours;  // 27 words
  const uint16_t* materialcolour;  // 129 words each
  const uint16_t* materialsecond;
  const uint16_t* materialkind;
  const uint16_t* materialpattern;
};

// Every entry of a driver. Entries that only one build has are null in the
// others (marked by the build's name).
struct entries {
  const char* name;  // "MCGA", "EGA", "CGA", "Tandy"
  constants startup;
  colourtables colours;

  // Mode and screen.
  void (*initvideo)();
  void (*clearscreen)(uint16_t colour);

  // The driver's current window (the draw state) and its row-table space
  // (address of the mark word; the space follows it).
  window& (*currentwindow)();
  farptr (*rowtablespace)();

  // Windows and clipping.
  farptr (*windowdef)(uint16_t width, uint16_t height, uint16_t planemask);
  void (*setwindow)(farptr window);
  void (*setwindowclip)(farptr window, int16_t left, int16_t right, int16_t top, int16_t bottom);
  void (*setclip)(int16_t left, int16_t right, int16_t top, int16_t bottom);
  void (*clearwindow)(uint16_t colour);

  // Pages.
  void (*drawhidden)();
  void (*flippage)();
  void (*drawvisible)();
  uint16_t (*displayedpage)();
  void (*setvideopages)(uint16_t width, uint16_t height, uint16_t count);  // EGA
  void (*showpage)();                                                      // EGA
  uint16_t (*drawpageindex)();                                             // EGA

  // Pixels and rectangles.
  void (*plotpixel)(int16_t x, int16_t y, uint16_t colour);
  void (*plotpixelnc)(int16_t x, int16_t y, uint16_t colour);
  void (*fillrect)(int16_t x, int16_t y, int16_t width, int16_t height, uint16_t colour);
  void (*fillrectnc)(int16_t x, int16_t y, int16_t width, int16_t height, uint16_t colour);
  void (*xorrect)(int16_t x, int16_t y, int16_t width, int16_t height, uint16_t colour);
  void (*xorrectnc)(int16_t x, int16_t y, int16_t width, int16_t height, uint16_t colour);
  void (*andrect)(int16_t x, int16_t y, int16_t width, int16_t height, uint16_t colour);    // EGA
  void (*andrectnc)(int16_t x, int16_t y, int16_t width, int16_t height, uint16_t colour);  // EGA
  void (*orrect)(int16_t x, int16_t y, int16_t width, int16_t height, uint16_t colour);     // EGA
  void (*orrectnc)(int16_t x, int16_t y, int16_t width, int16_t height, uint16_t colour);   // EGA
  void (*copyrect)(int16_t x, int16_t y, int16_t width, int16_t height, int16_t dx);

  // Spans, lines and discs. Span tables: element k belongs to row firstrow + k.
  void (*solidspans)(const int16_t* left, const int16_t* right, int16_t firstrow, int16_t rows,
                     uint16_t colour);
  void (*ditherspans)(const int16_t* left, const int16_t* right, int16_t firstrow, int16_t rows,
                      uint16_t colour);
  void (*stipplespans)(const int16_t* left, const int16_t* right, int16_t firstrow, int16_t rows,
                       uint16_t colour);
  void (*setdither)(const int16_t* left, const int16_t* right, int16_t firstrow, int16_t rows,
                    uint16_t colour, uint16_t secondcolour, uint16_t pattern);
  void (*setstipple)(const int16_t* left, const int16_t* right, int16_t firstrow, int16_t rows,
                     uint16_t colour, uint16_t pattern);
  void (*plotline)(const engine::polygon::edgerecord* edge);
  void (*drawdisc)(int16_t x, int16_t y, uint16_t size, uint16_t colour);

  // Shape blits: hot puts the hotspot on (x, y), xy the top-left pixel, pos
  // the top-left pixel on the stored position.
  using placedhot = void (*)(farptr shape, int16_t x, int16_t y);
  using placedpos = void (*)(farptr shape);
  placedhot andshapecliphot, andshapeclipxy;
  placedpos andshapeclippos;
  placedhot andshapehot, andshapexy;
  placedpos andshapepos;
  placedhot putshapecliphot, putshapeclipxy;
  placedpos putshapeclippos;
  placedhot putshapehot, putshapexy;
  placedpos putshapepos;
  placedhot orshapecliphot, orshapeclipxy;
  placedpos orshapeclippos;
  placedhot orshapehot, orshapexy;
  placedpos orshapepos;
  placedhot andpackedhot, andpackedxy;
  placedpos andpackedpos;
  placedhot putpackedcliphot, putpackedclipxy;
  placedpos putpackedclippos;
  placedhot putpackedhot, putpackedxy;
  placedpos putpackedpos;
  placedhot orpackedhot, orpackedxy;
  placedpos orpackedpos;
  placedhot putkeyedcliphot, putkeyedclipxy;
  placedpos putkeyedclippos;
  placedhot putkeyedhot, putkeyedxy;
  placedpos putkeyedpos;
  using zoomedhot = void (*)(uint16_t scale, farptr shape, int16_t x, int16_t y);
  using zoomedpos = void (*)(uint16_t scale, farptr shape);
  zoomedhot zoomshapecliphot, zoomshapeclipxy;
  zoomedpos zoomshapeclippos;
  zoomedhot zoomshapehot, zoomshapexy;
  zoomedpos zoomshapepos;
  void (*dissolvexy)(farptr shape, uint16_t step, int16_t x, int16_t y);
  void (*dissolvepos)(farptr shape, uint16_t step);
  placedhot getshapehot, getshapexy;
  placedpos getshapepos;

  // Text (not clipped) and the font state.
  void (*drawtext)(const char* text, int16_t x, int16_t y);
  void (*drawtextcur)(const char* text);
  void (*drawtextbox)(const char* text, int16_t x, int16_t y);
  void (*drawtextboxcur)(const char* text);
  void (*drawcharbox)(uint8_t character, int16_t x, int16_t y);
  void (*setfontcolours)(uint16_t foreground, uint16_t background);
  void (*settextpos)(int16_t x, int16_t y);
  void (*savefont)(fontstate* state);
  void (*restorefont)(const fontstate* state);
  void (*setfont)(farptr font);
  uint16_t (*fontsegment)();  // the current font's segment

  // Adapter colours.
  void (*setdacblock)(uint16_t first, uint16_t count, const uint8_t* rgb);  // MCGA
  void (*setdacblockfar)(uint16_t first, uint16_t count, farptr rgb);       // MCGA
  void (*settranslation)(farptr table);                                     // MCGA
  void (*settranslationpart)(uint16_t first, uint16_t count, farptr bytes);  // MCGA
  void (*setcolourmap)(farptr map);  // EGA, CGA, Tandy

  // Shape-file hooks of the shape loading (engine/shapefiles.h).
  farptr (*loadadaptershapes)(const char* name, int16_t fatal);
  farptr (*loadpackedshapes)(const char* name, int16_t fatal);
  void (*packshapes)(farptr source, farptr destination);
  void (*loadcolourmap)(farptr bundle, char which);
  uint16_t (*convertedsize)(farptr bundle);            // EGA, CGA, Tandy
  void (*converttonative)(farptr source, farptr destination);  // EGA, CGA, Tandy

  // Start-up: palette (MCGA) and the three pointer windows (picture, mask,
  // saved background one byte-column wider).
  void (*loadmousecursors)(farptr windows[3]);
};

// The build the program runs; null until the program's entry (or a test)
// selects its driver. Not module state: a new machine keeps it.
extern const entries* current;

// The span pattern of the patterned fillers (game data shared by all builds).
spanpattern& pattern();

}  // namespace driver
