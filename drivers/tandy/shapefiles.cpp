// Shape files in the Tandy build: its own forms used as they are (the packed
// one put back into rows), 256-colour shapes converted through the dither
// tables of the file's colour map into a checkerboard of its two colours,
// the rows' phase from the shape's stored y, and four-plane shapes turned
// bit by bit into nibbles.
#include <algorithm>
#include <iterator>

#include "drivers/cga/multipixel.h"
#include "drivers/mcga/driver.h"
#include "drivers/tandy/tandy.h"
#include "engine/memory.h"
#include "engine/resources.h"
#include "engine/shapefiles.h"

namespace tandy {
namespace {

namespace shapefiles = engine::shapefiles;

constexpr const char* extensions[] = {".PTS", ".TSH", ".PVS", ".XVS", ".VSH", ".PES", ".XES", ".ESH"};
constexpr uint16_t unflipparagraphs = 2002;
constexpr uint32_t planarlimit = 8000;  // bytes a plane; larger shapes keep only their header

uint32_t nativebytes(const driver::shape& s) { return static_cast<uint32_t>(s.width) * s.height / 2; }
uint32_t planarbytes(const driver::shape& s) { return 4u * s.width * s.height; }

// A pair of pixels becomes one byte; an unpaired last pixel of a row is left
// out, and every row starts with its own first pixel.
void nativeshape(const driver::shape& from, farptr data, driver::shape& to, uint8_t* out) {
  to.width = static_cast<uint16_t>(from.width / 2);
  for (uint32_t r = 0; r < from.height; ++r) {
    int phase = 2 * ((from.posy + r) & 1);
    farptr row = pc::huge(data, static_cast<int32_t>(r * from.width));
    for (uint32_t j = 0; j < to.width; ++j)
      out[r * to.width + j] = static_cast<uint8_t>(dithertable(phase, pc::peek8(pc::huge(row, static_cast<int32_t>(2 * j)))) |
                                                   dithertable(phase + 1, pc::peek8(pc::huge(row, static_cast<int32_t>(2 * j + 1)))));
  }
}

// Eight pixels of a plane byte become four Tandy bytes.
void planarshape(const driver::shape& from, farptr data, driver::shape& to, uint8_t* out) {
  to.width = static_cast<uint16_t>(4 * from.width);
  uint32_t f = static_cast<uint32_t>(from.width) * from.height;
  if (f > 0 && f <= planarlimit) multipixel::planarnibbles(from, data, out);
}

farptr loadform(const char* file, int16_t fatal) {
  using namespace multipixel;
  const planarform planar{planarbytes, 0, convertplanar};
  if (hasextension(file, ".PTS")) {
    farptr bundle = shapefiles::loadchecked(file, fatal, true, false);
    return bundle.isnull() ? bundle : shapefiles::reorderloaded(bundle, shapefiles::largestbitmap(bundle));
  }
  if (hasextension(file, ".PVS")) return loadconverted(file, fatal, true, true);
  if (hasextension(file, ".XVS")) return loadconverted(file, fatal, true, false);
  if (hasextension(file, ".VSH")) return loadconverted(file, fatal, false, false);
  if (hasextension(file, ".PES")) return loadplanar(file, fatal, true, unflipparagraphs, planar);
  if (hasextension(file, ".XES")) return loadplanar(file, fatal, true, 0, planar);
  if (hasextension(file, ".ESH")) return loadplanar(file, fatal, false, 0, planar);
  return shapefiles::loadchecked(file, fatal, false, false);  // ".TSH" and any other: used as they are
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
void planartotandy(farptr source, farptr destination) {
  multipixel::convertshapes(source, destination, planarbytes, planarshape);
}

farptr convertplanar(const char* name, farptr bundle) {
  uint16_t size = planarconvertedsize(bundle);
  farptr block = engine::memory::reservememory(engine::memory::stripdirectory(name), size);
  pc::poke32(block, static_cast<uint32_t>(size) * 16);
  planartotandy(bundle, block);
  engine::memory::freememory(bundle);
  return engine::memory::movememorydown(block);
}

void loadcolourmap(farptr bundle, char which) {
  char key[] = "!eg0";
  key[3] = which;
  setcolourmap(pc::huge(engine::resources::locateshape(bundle, key), driver::shapeheader));
}

}  // namespace tandy
