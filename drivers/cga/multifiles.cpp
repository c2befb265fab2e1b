// Shape files in the builds of several pixels a byte: the build's shapes
// packed in memory, the mouse pointer's windows, and the frame of their
// conversions.
#include <algorithm>
#include <cstring>
#include <vector>

#include <strings.h>

#include "drivers/cga/multipixel.h"
#include "drivers/mcga/shared.h"
#include "engine/exitlist.h"
#include "engine/memory.h"
#include "engine/resources.h"
#include "engine/shapeconv.h"
#include "engine/shapefiles.h"

namespace multipixel {

// Loads shape files for the builds of several pixels a byte and turns their shapes into the
// build's format. The converting loaders first have the file checked, giving back a null far
// pointer if that fails, then put stored data back into rows if asked and hand the bundle to a
// converter. convertshapes builds a converted bundle in a temporary buffer and writes it out in
// one go, while convertedparagraphs works out beforehand how large such a block must be. Both must
// be given the same size callback, or the estimate won't match the result.
farptr loadpackedshapes(const char* name, int16_t fatal) {
  return driver::shared::loadpacked(name, fatal, driver::shared::packedbound, driver::shared::packshapes);
}

void loadmousecursors(farptr windows[3]) {
  driver::shared::pointerwindows(engine::shapefiles::loadshapefile("zrmain"), windows);
}

void convertshapes(farptr source, farptr destination, uint32_t (*bytes)(const driver::shape&),
                   shapeconverter convert) {
  uint16_t n = engine::resources::entrycount(source);
  uint32_t limit = engine::memory::blockbytes(destination);
  std::vector<uint8_t> out(driver::bundledirsize(n), 0);
  pc::read(pc::huge(source, 4), out.data() + 4, 2 + 4u * n);
  for (uint16_t i = 0; i < n; ++i) {
    // Offsets count from the end of the directory, so the first shape has offset 0.
    auto offset = static_cast<uint32_t>(out.size()) - driver::bundledirsize(n);
    for (int b = 0; b < 4; ++b) out[6 + 4u * n + 4u * i + b] = static_cast<uint8_t>(offset >> (8 * b));
    farptr entry = engine::resources::entrypointer(source, i);
    driver::shape from;
    pc::read(entry, &from, sizeof from);
    uint32_t size = bytes(from);
    if (out.size() + driver::shapeheader + size > limit) break;  // never past the block
    driver::shape to = from;
    for (uint8_t& plane : to.planes) plane = 0;
    size_t at = out.size();
    // The buffer grows before its address is taken, because growing may move it.
    out.resize(at + driver::shapeheader + size, 0);
    convert(from, pc::huge(entry, driver::shapeheader), to, out.data() + at + driver::shapeheader);
    // The header is copied after the conversion, so changes the converter makes to it are kept.
    std::memcpy(out.data() + at, &to, sizeof to);
  }
  auto total = static_cast<uint32_t>(out.size());
  for (int b = 0; b < 4; ++b) out[b] = static_cast<uint8_t>(total >> (8 * b));
  pc::write(destination, out.data(), total);
}

uint32_t convertedparagraphs(farptr source, uint32_t (*bytes)(const driver::shape&)) {
  uint16_t n = engine::resources::entrycount(source);
  // The spare bytes make up for the division rounding down: two shapes of 100 bytes give 48 + 232
  // = 280, so 17 paragraphs for 254 bytes.
  uint64_t total = 16 + 8u * n + 16;
  for (uint16_t i = 0; i < n; ++i) {
    driver::shape s;
    pc::read(engine::resources::entrypointer(source, i), &s, sizeof s);
    total += driver::shapeheader + bytes(s);
  }
  // The cap still exceeds FFFFh, and leaves room for a caller to add spare paragraphs without
  // wrapping.
  return static_cast<uint32_t>(std::min<uint64_t>(total / 16, 0x10000));
}

void planarnibbles(const driver::shape& s, farptr data, uint8_t* out) {
  uint32_t f = static_cast<uint32_t>(s.width) * s.height;
  std::fill(out, out + 4 * f, static_cast<uint8_t>((s.planes[1] >> 4) * 0x11));
  std::vector<uint8_t> block(f);
  // The first zero nibble ends the loop; later blocks are not read.
  for (int k = 0; k < 4 && (s.planes[k] & 0x0F) != 0; ++k) {
    auto planes = static_cast<uint8_t>(s.planes[k] & 0x0F);
    pc::read(pc::huge(data, static_cast<int32_t>(k * f)), block.data(), f);
    // Each source byte spreads over four output bytes: C0h with plane nibble 4 ORs 44h into the
    // first.
    for (uint32_t j = 0; j < f; ++j)
      for (int bit = 0; bit < 8; ++bit)
        if (block[j] & (0x80 >> bit)) out[4 * j + bit / 2] |= static_cast<uint8_t>(bit & 1 ? planes : planes << 4);
  }
}

bool hasextension(const char* file, const char* extension) {
  const char* dot = std::strchr(engine::memory::stripdirectory(file), '.');
  return strcasecmp(dot ? dot : "", extension) == 0;
}

farptr refusefile(farptr bundle, const char* file, int16_t fatal) {
  engine::memory::freememory(bundle);
  if (fatal) engine::exitlist::fatalerror("loadshapes - %s BAD SHAPE FILE\r\n", file);
  return {};
}

farptr loadconverted(const char* file, int16_t fatal, bool packed, bool reorder) {
  farptr bundle = engine::shapefiles::loadchecked(file, fatal, packed, false);
  if (bundle.isnull()) return {};
  if (reorder) engine::shapefiles::reorderloaded(bundle, engine::shapefiles::largestbitmap(bundle));
  return engine::shapeconv::convertbundle(file, bundle);
}

farptr loadplanar(const char* file, int16_t fatal, bool packed, uint16_t unflip, const planarform& form) {
  farptr bundle = engine::shapefiles::loadchecked(file, fatal, packed, true);
  if (bundle.isnull()) return {};
  // Tested before any reordering, as the sizes need just the shape headers.
  if (convertedparagraphs(bundle, form.bytes) + form.spare > 0xFFFF) return refusefile(bundle, file, fatal);
  if (unflip) engine::shapefiles::unfliploaded(bundle, unflip);
  return form.convert(file, bundle);
}

}  // namespace multipixel
