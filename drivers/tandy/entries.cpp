// The Tandy build's table of driver entries, start-up constants and colours,
// the rules of its shape blits, and its material colour tables.
#include <array>

#include "drivers/cga/cga.h"
#include "drivers/cga/multipixel.h"
#include "drivers/ega/ega.h"
#include "drivers/mcga/colourtables.h"
#include "drivers/mcga/shared.h"
#include "drivers/tandy/tandy.h"
#include "platform/modulestate.h"

namespace tandy {
namespace {

using namespace multipixel;
using driver::colourdata::buildcolours;

// The colour and second-colour tables, from the EGA build's stored values.
using materialtable = std::array<uint16_t, driver::materialcount>;
constexpr materialtable stored(const uint16_t (&table)[driver::materialcount]) {
  materialtable t{};
  for (int i = 0; i < driver::materialcount; ++i) t[static_cast<size_t>(i)] = table[i];
  return t;
}
struct materialstate {
  materialtable colour = stored(driver::colourdata::ega.materialcolour);
  materialtable second = stored(driver::colourdata::ega.materialsecond);
};
pc::modulestate<materialstate> self;

// The two material tables are given as pointers into self, so words that materialwords writes
// later show through table without rebuilding it. The other fields come straight from the EGA
// data.
constexpr driver::colourtables colours() {
  const buildcolours& c = driver::colourdata::ega;
  return {c.logicalcolours, c.colourcount,         c.elementcolours,   self.colour.data(),
          self.second.data(),  c.materialkind, c.materialpattern};
}

// A 256-colour value's two colours alternate like a checkerboard: phase 0
// gives left pixels (even x) colour A and right pixels B, phase 1 the reverse.
uint8_t mapped(uint8_t value, int32_t x, uint32_t phase) {
  // Tables 0 and 1 serve even and odd x in phase 0, tables 2 and 3 in phase 1. The parity also
  // picks the half of the byte: x = 5 in phase 1 reads table 3 and keeps the low four bits, x = 4
  // reads table 2 and keeps the high four.
  int table = static_cast<int>(2 * phase + (x & 1));
  uint8_t b = dithertable(table, value);
  return static_cast<uint8_t>((x & 1) ? b & 15 : b >> 4);
}
// The first drawn row's phase: the stored y, and for the unclipped keyed and
// all scaled blits the placed left edge as well.
uint32_t keyedphase(int16_t posy, int32_t left, bool clipped) {
  // The sum is returned whole, not cut to its lowest bit. A negative one wraps round but keeps its
  // parity: posy 2 with left -3 gives 0xFFFFFFFF, which is still odd.
  return static_cast<uint32_t>(clipped ? posy : posy + left);
}
uint32_t zoomphase(int16_t posy, int32_t left) { return static_cast<uint32_t>(posy + left); }

// Each mask one colour bit of both pixels of a byte, so that the picture
// builds up bit plane by bit plane.
uint8_t dissolvemask(uint32_t c, uint32_t k) {
  // The masks share no bit and together make 0xFF, so four successive values of k with one c cover
  // the whole byte. c = 1, k = 2 picks masks[3], 0x22; k = 3 wraps round to masks[0].
  constexpr uint8_t masks[4] = {0x11, 0x88, 0x44, 0x22};
  return masks[(c + k) & 3];
}

constexpr blitrules rules{false, true, mapped, keyedphase, zoomphase, dissolvemask};

MULTIPIXEL_SHAPE_ENTRIES(rules)

void solidspans(const int16_t* left, const int16_t* right, int16_t firstrow, int16_t rows, uint16_t colour) {
  // The table's entry has no place for the last argument, so it is fixed to false here, as in the
  // two wrappers below. The multipixel:: is needed: without it the name would mean this function,
  // which takes five arguments.
  multipixel::solidspans(left, right, firstrow, rows, colour, false);
}
void stipplespans(const int16_t* left, const int16_t* right, int16_t firstrow, int16_t rows, uint16_t colour) {
  multipixel::stipplespans(left, right, firstrow, rows, colour, false);
}
void setstipple(const int16_t* left, const int16_t* right, int16_t firstrow, int16_t rows, uint16_t colour,
                uint16_t pattern) {
  multipixel::setstipple(left, right, firstrow, rows, colour, pattern, false);
}

}  // namespace

using namespace driver::shared;

void materialwords() {
  // Repeats the low four bits in all four nibbles: 6 becomes 0x6666, one colour for four pixels.
  // Running it twice changes nothing more, because 0x6666 & 15 is 6 again.
  for (uint16_t& c : self.colour) c = static_cast<uint16_t>((c & 15) * 0x1111);
  for (uint16_t& c : self.second) c = static_cast<uint16_t>((c & 15) * 0x1111);
}

// Designated initializers have to follow the order in which driver::entries declares its members.
// A null entry is one this build does not offer, so a caller has to test it before calling. The
// page entries agree with twopages = 0: the hidden page is the back buffer of driver::shared, and
// the entries for choosing pages are null. With pixelsperbyte = 2, that code halves pixel columns
// to get byte columns, so a clip edge at 101 is stored as byte 50.
const driver::entries table = {
    .name = "Tandy",
    .startup = {.pixelsperbyte = 2,
                .xalignmask = 0xFFFE,
                .planecount = 1,
                .twopages = 0,
                .fullredrawpages = 1,
                .sparememory = sparememory,
                .fontcolourfactor = 0x1111},
    .colours = colours(),
    .initvideo = initvideo,
    .clearscreen = clearscreen,
    .currentwindow = currentwindow,
    .rowtablespace = rowtablespace,
    .windowdef = windowdef,
    .setwindow = setwindow,
    .setwindowclip = setwindowclip,
    .setclip = setclip,
    .clearwindow = cga::clearwindow,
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
    .setfontcolours = ega::setfontcolours,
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

// Has to run before any code that goes through driver::current, as driver::shared does without
// testing the pointer; main calls it before pc::run. Only the address is stored, which holds
// because table lasts for the whole program.
void select() { driver::current = &table; }

}  // namespace tandy
