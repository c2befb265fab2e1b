// Shape files in the CGA build: its own forms used as they are (the packed
// one put back into rows), the 256-colour and four-plane forms converted
// with a dither of 2 x 2 cells: every source colour becomes four CGA colours
// chosen by the parities of the row and column a pixel has on the screen,
// the rows counted from the shape's stored y.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <strings.h>
#include <vector>

#include "drivers/cga/cga.h"
#include "drivers/cga/multipixel.h"
#include "drivers/mcga/driver.h"
#include "engine/exitlist.h"
#include "engine/memory.h"
#include "engine/resources.h"
#include "engine/shapeconv.h"
#include "engine/shapefiles.h"

namespace cga {
namespace {

namespace shapefiles = engine::shapefiles;

constexpr const char* extensions[] = {".PCS", ".CSH", ".PVS", ".XVS", ".VSH", ".PES", ".ESH"};
constexpr uint16_t unflipparagraphs = 2002;
constexpr uint16_t flipbufparagraphs = 1002;
constexpr uint16_t planarspare = 1000;  // room for the four-bit picture each shape passes through
constexpr uint32_t planarlimit = 8000;  // bytes a plane; larger shapes keep only their header
constexpr uint8_t pixelmasks[4] = {0xC0, 0x30, 0x0C, 0x03};

uint32_t nativebytes(const driver::shape& s) { return static_cast<uint32_t>(s.width) * s.height / 4; }
uint32_t planarbytes(const driver::shape& s) { return 2u * s.width * s.height; }

// Four pixels of a row become one byte: even-column pixels through the
// first table of the row's pair, odd-column pixels through the second.
void nativeshape(const driver::shape& from, farptr data, driver::shape& to, uint8_t* out) {
  to.width = static_cast<uint16_t>(from.width / 4);
  for (uint32_t r = 0; r < from.height; ++r) {
    int pair = 2 * ((from.posy + r) & 1);
    farptr row = pc::huge(data, static_cast<int32_t>(r * from.width));
    for (uint32_t j = 0; j < to.width; ++j) {
      uint8_t b = 0;
      for (int t = 0; t < 4; ++t)
        b |= colourmaptable(pair + (t & 1), pc::peek8(pc::huge(row, static_cast<int32_t>(4 * j + t)))) & pixelmasks[t];
      out[r * to.width + j] = b;
    }
  }
}

// Eight pixels of a plane byte become two CGA bytes, through a picture of
// four bits a pixel made from the planes.
void planarshape(const driver::shape& from, farptr data, driver::shape& to, uint8_t* out) {
  to.width = static_cast<uint16_t>(2 * from.width);
  uint32_t f = static_cast<uint32_t>(from.width) * from.height;
  if (f == 0 || f > planarlimit) return;
  std::vector<uint8_t> nibbles(4 * f);
  multipixel::planarnibbles(from, data, nibbles.data());
  for (uint32_t r = 0; r < from.height; ++r) {
    bool odd = (from.posy + r) & 1;
    for (uint32_t j = 0; j < to.width; ++j) {
      uint8_t a = planartable(nibbles[r * 4 * from.width + 2 * j]);
      uint8_t b = planartable(nibbles[r * 4 * from.width + 2 * j + 1]);
      out[r * to.width + j] = odd ? static_cast<uint8_t>(a << 4 | (b & 0x0F)) : static_cast<uint8_t>((a & 0xF0) | b >> 4);
    }
  }
}

farptr loadnative(const char* file, int16_t fatal, bool packed) {
  farptr bundle = shapefiles::loadchecked(file, fatal, packed, false);
  if (bundle.isnull() || !packed) return bundle;
  farptr work = engine::memory::reservememory("FLIPBUF", flipbufparagraphs);
  engine::shapeconv::reordershapes(bundle, work);
  engine::memory::freememory(work);
  return bundle;
}

farptr loadform(const char* file, int16_t fatal) {
  using namespace multipixel;
  const planarform planar{planarbytes, planarspare, convertplanar};
  if (hasextension(file, ".PVS")) return loadconverted(file, fatal, true, true);
  if (hasextension(file, ".XVS")) return loadconverted(file, fatal, true, false);
  if (hasextension(file, ".VSH")) return loadconverted(file, fatal, false, false);
  if (hasextension(file, ".PES")) return loadplanar(file, fatal, true, unflipparagraphs, planar);
  if (hasextension(file, ".ESH")) return loadplanar(file, fatal, false, 0, planar);
  return loadnative(file, fatal, hasextension(file, ".PCS"));  // ".CSH" and any other: used as they are
}

uint16_t paragraphs(farptr bundle, uint32_t (*bytes)(const driver::shape&)) {
  return static_cast<uint16_t>(std::min<uint32_t>(multipixel::convertedparagraphs(bundle, bytes), 0xFFFF));
}

}  // namespace

farptr loadadaptershapes(const char* name, int16_t fatal) {
  return shapefiles::loadadapterframe(name, fatal, extensions, static_cast<int>(std::size(extensions)), loadform);
}

uint16_t convertedsize(farptr bundle) { return paragraphs(bundle, nativebytes); }
void converttonative(farptr source, farptr destination) {
  multipixel::convertshapes(source, destination, nativebytes, nativeshape);
}

uint16_t planarconvertedsize(farptr bundle) { return paragraphs(bundle, planarbytes); }
void planartocga(farptr source, farptr destination) {
  multipixel::convertshapes(source, destination, planarbytes, planarshape);
}

// The block is reserved with room to spare for the four-bit picture and
// shrunk to the converted size afterwards.
farptr convertplanar(const char* name, farptr bundle) {
  farptr map = engine::resources::locateentry(bundle, "!cg0");
  if (!map.isnull()) setcgamap(pc::huge(map, driver::shapeheader));
  uint16_t size = planarconvertedsize(bundle);
  farptr block = engine::memory::reservememory(engine::memory::stripdirectory(name),
                                               static_cast<uint16_t>(size + planarspare));
  pc::poke32(block, static_cast<uint32_t>(size) * 16);
  planartocga(bundle, block);
  engine::memory::resizememory(block, size);
  engine::memory::freememory(bundle);
  return engine::memory::movememorydown(block);
}

void loadcolourmap(farptr bundle, char which) {
  char key[] = "!cg0";
  key[3] = which;
  setcolourmap(pc::huge(engine::resources::locateshape(bundle, key), driver::shapeheader));
}

}  // namespace cga
