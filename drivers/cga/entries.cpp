// The CGA build's table of driver entries, start-up constants and colours,
// and the rules of its shape blits.
#include "drivers/cga/cga.h"
#include "drivers/cga/multipixel.h"
#include "drivers/mcga/colourtables.h"
#include "drivers/mcga/shared.h"

namespace cga {
namespace {

using namespace multipixel;

// A 256-colour value takes the colour of its cell position: row parity
// (from the stored y, alternating per drawn row) and column parity.
uint8_t mapped(uint8_t value, int32_t x, uint32_t phase) {
  // Phase must be 0 or 1 to stay within the four positions; the blits mask it before calling.
  // Phase 1 at x = 5 gives position 3, odd row and odd column. The table repeats the colour over
  // the whole byte, so the low two bits are enough for one pixel.
  return colourmaptable(static_cast<int>(2 * phase + (x & 1)), value) & 3;
}
// The parity comes from the shape's own header, not from where it is drawn, so the left edge and
// the clip flag are ignored. It applies to the first row drawn, even when the clip has cut rows
// above it. A negative y keeps its parity through the cast: -1 becomes an odd number.
uint32_t storedrow(int16_t posy, int32_t, bool) { return static_cast<uint32_t>(posy); }
// The same rule for scaled blits, whose phase call passes the placed left edge but no clip flag.
uint32_t storedrowzoom(int16_t posy, int32_t) { return static_cast<uint32_t>(posy); }

// Class c's first byte takes one pixel's bits or half of two; each following
// byte the mask rotated right by a bit, so the four classes share every byte.
uint8_t dissolvemask(uint32_t c, uint32_t k) {
  // The classes start on the first, third, second and fourth pixel of the byte, and together the
  // four masks give FFh.
  constexpr uint8_t first[4] = {0xC0, 0x0C, 0x30, 0x03};
  uint32_t r = k & 7;
  // The left shift brings back the bits that the right shift drops, and the cast removes what lies
  // above the byte. Class 3 at k = 1 gives 01h | 180h, cut to 81h. At r = 0 the left shift is by 8
  // and adds nothing. As all classes rotate alike, they stay disjoint at each k, so four
  // consecutive steps at one place fill every byte of the shape.
  return static_cast<uint8_t>(first[c & 3] >> r | first[c & 3] << (8 - r));
}

// The values follow the field order of blitrules; the two flags would still compile if swapped.
// The mapping and the phases serve the keyed and scaled blits, the last function the dissolve.
constexpr blitrules rules{true, false, mapped, storedrow, storedrowzoom, dissolvemask};

// Takes the rules by name, so it has to stand after them.
MULTIPIXEL_SHAPE_ENTRIES(rules)

}  // namespace

using namespace driver::shared;

// A null entry is an operation this build does not offer, so callers must test for it first. Four
// pixels a byte is the value from which currentformat() derives a shift of 2, two bits a pixel and
// the value mask 3. The alignment mask clears the low two bits of an x, taking 7 to 4, the start
// of its byte. A colour times 5555h is repeated in all eight pixels of a word: 2 gives AAAAh.
const driver::entries table = {
    .name = "CGA",
    .startup = {.pixelsperbyte = 4,
                .xalignmask = 0xFFFC,
                .planecount = 1,
                .twopages = 0,
                .fullredrawpages = 1,
                .fontcolourfactor = 0x5555},
    .colours = driver::colourdata::view(driver::colourdata::cga, false),
    .initvideo = initvideo,
    .clearscreen = clearscreen,
    .currentwindow = currentwindow,
    .rowtablespace = rowtablespace,
    .windowdef = windowdef,
    .setwindow = setwindow,
    .setwindowclip = setwindowclip,
    .setclip = setclip,
    .clearwindow = clearwindow,
    .drawhidden = drawhidden,
    .flippage = flippage,
    .drawvisible = drawvisible,
    .displayedpage = displayedpage,
    .setvideopages = nullptr,
    .showpage = nullptr,
    .drawpageindex = nullptr,
    .plotpixel = multipixel::plotpixel,
    .plotpixelnc = multipixel::plotpixelnc,
    .fillrect = multipixel::fillrect,
    .fillrectnc = multipixel::fillrectnc,
    .xorrect = multipixel::xorrect,
    .xorrectnc = multipixel::xorrectnc,
    .andrect = nullptr,
    .andrectnc = nullptr,
    .orrect = nullptr,
    .orrectnc = nullptr,
    .copyrect = multipixel::copyrect,
    .solidspans = solidspans,
    .ditherspans = multipixel::ditherspans,
    .stipplespans = stipplespans,
    .setdither = multipixel::setdither,
    .setstipple = setstipple,
    .plotline = multipixel::plotline,
    .drawdisc = drawdisc,
    .andshapecliphot = andshapecliphot,
    .andshapeclipxy = andshapeclipxy,
    .andshapeclippos = andshapeclippos,
    .andshapehot = andshapehot,
    .andshapexy = andshapexy,
    .andshapepos = andshapepos,
    .putshapecliphot = putshapecliphot,
    .putshapeclipxy = putshapeclipxy,
    .putshapeclippos = putshapeclippos,
    .putshapehot = putshapehot,
    .putshapexy = putshapexy,
    .putshapepos = putshapepos,
    .orshapecliphot = orshapecliphot,
    .orshapeclipxy = orshapeclipxy,
    .orshapeclippos = orshapeclippos,
    .orshapehot = orshapehot,
    .orshapexy = orshapexy,
    .orshapepos = orshapepos,
    .andpackedhot = andpackedhot,
    .andpackedxy = andpackedxy,
    .andpackedpos = andpackedpos,
    .putpackedcliphot = putpackedcliphot,
    .putpackedclipxy = putpackedclipxy,
    .putpackedclippos = putpackedclippos,
    .putpackedhot = putpackedhot,
    .putpackedxy = putpackedxy,
    .putpackedpos = putpackedpos,
    .orpackedhot = orpackedhot,
    .orpackedxy = orpackedxy,
    .orpackedpos = orpackedpos,
    .putkeyedcliphot = putkeyedcliphot,
    .putkeyedclipxy = putkeyedclipxy,
    .putkeyedclippos = putkeyedclippos,
    .putkeyedhot = putkeyedhot,
    .putkeyedxy = putkeyedxy,
    .putkeyedpos = putkeyedpos,
    .zoomshapecliphot = zoomshapecliphot,
    .zoomshapeclipxy = zoomshapeclipxy,
    .zoomshapeclippos = zoomshapeclippos,
    .zoomshapehot = zoomshapehot,
    .zoomshapexy = zoomshapexy,
    .zoomshapepos = zoomshapepos,
    .dissolvexy = dissolvexy,
    .dissolvepos = dissolvepos,
    .getshapehot = getshapehot,
    .getshapexy = getshapexy,
    .getshapepos = getshapepos,
    .drawtext = multipixel::drawtext,
    .drawtextcur = multipixel::drawtextcur,
    .drawtextbox = multipixel::drawtextbox,
    .drawtextboxcur = multipixel::drawtextboxcur,
    .drawcharbox = multipixel::drawcharbox,
    .setfontcolours = setfontcolours,
    .settextpos = settextpos,
    .savefont = savefont,
    .restorefont = restorefont,
    .setfont = setfont,
    .fontsegment = fontsegment,
    .setdacblock = nullptr,
    .setdacblockfar = nullptr,
    .settranslation = nullptr,
    .settranslationpart = nullptr,
    .setcolourmap = setcolourmap,
    .loadadaptershapes = loadadaptershapes,
    .loadpackedshapes = multipixel::loadpackedshapes,
    .packshapes = packshapes,
    .loadcolourmap = loadcolourmap,
    .convertedsize = convertedsize,
    .converttonative = converttonative,
    .loadmousecursors = multipixel::loadmousecursors,
};

// Only the pointer changes; no video mode is set here. The blits look up the format, window and
// row tables through driver::current on each call, so this must come before any drawing.
void select() { driver::current = &table; }

}  // namespace cga
