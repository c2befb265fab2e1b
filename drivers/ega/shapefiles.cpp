// Shape files in the EGA build: the four-plane forms are used as they are
// (the packed one's column-stored blocks turned back into rows), the
// 256-colour forms converted with a two-colour checkerboard dither through
// the tables of the file's colour map. Also packing in memory, colour maps
// and the mouse pointer's shapes.
#include <algorithm>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "drivers/ega/ega.h"
#include "drivers/ega/planar.h"
#include "drivers/mcga/shared.h"
#include "engine/exitlist.h"
#include "engine/memory.h"
#include "engine/resources.h"
#include "engine/shapeconv.h"
#include "engine/shapefiles.h"
#include "platform/modulestate.h"

namespace ega {
namespace {

using namespace planar;
namespace shapefiles = engine::shapefiles;

constexpr const char* extensions[] = {".PES", ".ESH", ".PVS", ".XVS", ".VSH"};
// In 16-byte paragraphs, so 8032 bytes: planarfits refuses a column-stored block larger than this
// before loadform passes the same figure to unfliploaded.
constexpr uint16_t unflipparagraphs = 502;

// Until a colour map is set, index i draws i mod 17 (16 writes colour 0).
struct shapefilesstate {
  uint8_t even[256];
  uint8_t odd[256];
  shapefilesstate() {
    for (int i = 0; i < 256; ++i) even[i] = odd[i] = static_cast<uint8_t>(i % 17);
  }
};
pc::modulestate<shapefilesstate> self;

// The directory goes first so that a dot in a folder name cannot match. The search stops at the
// first dot, so "A.B.PES" gives ".B.PES" and no branch of loadform takes it; a name without a dot
// gives an empty string, never null.
const char* extensionof(const char* file) {
  const char* dot = std::strchr(engine::memory::stripdirectory(file), '.');
  return dot ? dot : "";
}

bool is(const char* file, const char* extension) { return strcasecmp(extensionof(file), extension) == 0; }

// Beyond what the shape loading checks for every build: the filler after
// each block of a four-plane shape lies inside the file too, and a block
// stored by columns fits the work block that turns it into rows.
bool planarfits(farptr bundle, bool unflipped) {
  uint32_t size = engine::memory::blockbytes(bundle);
  for (uint16_t i = 0; i < engine::resources::entrycount(bundle); ++i) {
    farptr entry = engine::resources::entrypointer(bundle, i);
    driver::shape s;
    pc::read(entry, &s, sizeof s);
    uint32_t blocks = 0;
    // Counts every plane byte with a low nibble, even after a gap where listedblocks would stop,
    // so the check covers at least what the blits read.
    for (uint8_t plane : s.planes) blocks += (plane & 0x0F) != 0;
    uint32_t bytes = static_cast<uint32_t>(s.width) * s.height;
    uint64_t end = pc::linear(entry) - pc::linear(bundle) + driver::shapeheader;
    // The last block counts without its filler: 2 bytes by 10 rows with filler 4 and three blocks
    // need 2 * 24 + 20 = 68 bytes after the header. The sum is 64-bit so that large dimensions
    // cannot wrap round and pass.
    if (blocks > 0) end += (blocks - 1) * static_cast<uint64_t>(blockbytes(s)) + bytes;
    if (end > size) return false;
    // Column storage is recognised only when the filler nibble is 0, so such blocks lie back to
    // back.
    bool flipped = (s.planes[2] >> 4) != 0 && (s.planes[3] >> 4) == 0;
    if (unflipped && flipped && bytes > unflipparagraphs * 16u) return false;
  }
  return true;
}

// A bundle that fails the check is freed here, and the caller gets null unless fatal is set, which
// raises the error first.
farptr loadplanar(const char* file, int16_t fatal, bool packed) {
  farptr bundle = shapefiles::loadchecked(file, fatal, packed, true);
  if (bundle.isnull() || planarfits(bundle, packed)) return bundle;
  engine::memory::freememory(bundle);
  if (fatal) engine::exitlist::fatalerror("loadshapes - %s BAD SHAPE FILE\r\n", file);
  return {};
}

farptr loadconverted(const char* file, int16_t fatal, bool packed, bool reorder) {
  farptr bundle = shapefiles::loadchecked(file, fatal, packed, false);
  if (bundle.isnull()) return {};
  if (reorder) shapefiles::reorderloaded(bundle, shapefiles::largestbitmap(bundle));
  return engine::shapeconv::convertbundle(file, bundle);
}

farptr loadform(const char* file, int16_t fatal) {
  if (is(file, ".PES")) {
    farptr bundle = loadplanar(file, fatal, true);
    return bundle.isnull() ? bundle : shapefiles::unfliploaded(bundle, unflipparagraphs);
  }
  if (is(file, ".PVS")) return loadconverted(file, fatal, true, true);
  if (is(file, ".XVS")) return loadconverted(file, fatal, true, false);
  if (is(file, ".VSH")) return loadconverted(file, fatal, false, false);
  return loadplanar(file, fatal, false);  // ".ESH" and any other: used as they are
}

// Rounds up, so 9 pixels take 2 bytes.
uint16_t planewidth(uint16_t pixels) { return static_cast<uint16_t>((pixels + 7u) / 8); }

}  // namespace

farptr loadadaptershapes(const char* name, int16_t fatal) {
  return shapefiles::loadadapterframe(name, fatal, extensions, static_cast<int>(std::size(extensions)), loadform);
}

farptr loadpackedshapes(const char* name, int16_t fatal) {
  return driver::shared::loadpacked(name, fatal, packedbound, packshapes);
}

// The result is in paragraphs. The directory fields converttonative fills end at 6 + 8n, so the
// constant 32 leaves 26 spare bytes, more than the 15 that the division by 16 can drop.
uint16_t convertedsize(farptr bundle) {
  uint16_t n = engine::resources::entrycount(bundle);
  uint32_t bytes = 8u * n + 16 + 16;
  for (uint16_t i = 0; i < n; ++i) {
    driver::shape s;
    pc::read(engine::resources::entrypointer(bundle, i), &s, sizeof s);
    bytes += driver::shapeheader + 4u * planewidth(s.width) * s.height;
  }
  return static_cast<uint16_t>(std::min<uint32_t>(bytes / 16, 0xFFFF));
}

void converttonative(farptr source, farptr destination) {
  uint16_t n = engine::resources::entrycount(source);
  uint32_t limit = engine::memory::blockbytes(destination);
  std::vector<uint8_t> out(driver::bundledirsize(n), 0);
  pc::read(pc::huge(source, 4), out.data() + 4, 2 + 4u * n);
  std::vector<uint8_t> pixels;
  for (uint16_t i = 0; i < n; ++i) {
    // Offsets count from the end of the directory, not from the start of the bundle.
    uint32_t offset = static_cast<uint32_t>(out.size()) - driver::bundledirsize(n);
    for (int b = 0; b < 4; ++b) out[6 + 4u * n + 4u * i + b] = static_cast<uint8_t>(offset >> (8 * b));
    farptr entry = engine::resources::entrypointer(source, i);
    driver::shape s;
    pc::read(entry, &s, sizeof s);
    driver::shape d = s;
    d.width = planewidth(s.width);
    // One block per plane, in plane order. The zero high nibbles mean no constant planes and no
    // filler, so the blocks follow each other at exactly width * height bytes.
    d.planes[0] = 1, d.planes[1] = 2, d.planes[2] = 4, d.planes[3] = 8;
    uint32_t block = static_cast<uint32_t>(d.width) * s.height;
    if (out.size() + driver::shapeheader + 4 * block > limit) break;  // never past the block
    const uint8_t* header = reinterpret_cast<const uint8_t*>(&d);
    out.insert(out.end(), header, header + sizeof d);
    size_t at = out.size();
    out.resize(at + 4 * block, 0);
    pixels.resize(static_cast<size_t>(s.width) * s.height);
    pc::read(pc::huge(entry, driver::shapeheader), pixels.data(), static_cast<uint32_t>(pixels.size()));
    for (uint32_t r = 0; r < s.height; ++r)
      for (uint32_t j = 0; j < s.width; ++j) {
        // Adding posy ties the checkerboard to the screen row of a shape drawn at its own
        // position: with posy 5 the top left pixel takes the odd table. A negative posy keeps its
        // parity through the cast.
        uint8_t colour = dithered(pixels[r * s.width + j], (j + r + static_cast<uint32_t>(s.posy)) & 1);
        // Spreads the colour's low four bits over the blocks: pixel 10 of a row is bit 0x20 of
        // byte 1 in each block whose bit is set.
        for (uint32_t p = 0; p < 4; ++p)
          if (colour >> p & 1) out[at + p * block + r * d.width + j / 8] |= static_cast<uint8_t>(0x80 >> (j % 8));
      }
  }
  auto total = static_cast<uint32_t>(out.size());
  // The size field comes last because the total is known only once the shapes are appended.
  for (int b = 0; b < 4; ++b) out[b] = static_cast<uint8_t>(total >> (8 * b));
  pc::write(destination, out.data(), total);
}

// Each map byte holds two colours: 0x3A alternates 3 and 10, and equal nibbles give a solid
// colour. Shapes already converted keep their old colours, since converttonative stores the
// looked-up result.
void setcolourmap(farptr map) {
  uint8_t bytes[256];
  pc::read(map, bytes, sizeof bytes);
  for (int i = 0; i < 256; ++i) {
    self.even[i] = bytes[i] >> 4;
    self.odd[i] = bytes[i] & 0x0F;
  }
}

void resetdithertables() { self = shapefilesstate{}; }

uint8_t dithered(uint8_t index, bool odd) { return odd ? self.odd[index] : self.even[index]; }

void loadcolourmap(farptr bundle, char which) {
  char key[] = "!eg0";
  key[3] = which;
  // The map is stored as a shape's data, so its 256 bytes start right after the shape header.
  setcolourmap(pc::huge(engine::resources::locateshape(bundle, key), driver::shapeheader));
}

void loadmousecursors(farptr windows[3]) {
  driver::shared::pointerwindows(engine::shapefiles::loadshapefile("zrmain"), windows);
}

}  // namespace ega
