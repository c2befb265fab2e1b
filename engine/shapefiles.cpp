/*
 * Finds a shape file in the cache or on disk, checks it and brings it to one byte per pixel, or
 * passes the request on to the current driver. The generic path turns a name into a cached block
 * or a file, and the extension then selects the passes. Validation comes before those passes
 * because they follow offsets and sizes from the file without checking them again. A null pointer
 * carries a non-fatal failure back up to the caller. The sixteen-entry colour map is shared state:
 * once a planar bundle sets it, later bundles without a map of their own use it too.
 */
#include "engine/shapefiles.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <strings.h>

#include "drivers/mcga/driver.h"
#include "engine/exitlist.h"
#include "engine/files.h"
#include "engine/memory.h"
#include "engine/resources.h"
#include "engine/shapeconv.h"
#include "platform/modulestate.h"

namespace engine::shapefiles {
namespace {

using pc::farptr;

// The order is the search order, and the last entry is the name left to load when nothing is
// found.
constexpr const char* genericlist[] = {".PVS", ".XVS", ".VSH", ".PES", ".ESH"};

struct shapestate {
  // The identity map leaves colours unchanged until a map is set.
  uint8_t mgamap[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
};
pc::modulestate<shapestate> self;

const char* extensionof(const std::string& name) {
  // The directory is dropped first, so that a dot in a path such as "..\CAR" is not taken for an
  // extension.
  const char* base = memory::stripdirectory(name.c_str());
  const char* dot = std::strrchr(base, '.');
  return dot ? dot : "";
}

bool is(const char* extension, const char* wanted) { return strcasecmp(extension, wanted) == 0; }
bool isplanar(const char* extension) { return is(extension, ".PES") || is(extension, ".ESH"); }

uint32_t dataarea(uint16_t n) { return driver::bundledirsize(n); }

// The bundle is released on both paths; only a non-fatal refusal returns, with null.
farptr refuse(farptr bundle, const std::string& name, int16_t fatal) {
  memory::freememory(bundle);
  if (fatal) exitlist::fatalerror("loadshapes - %s BAD SHAPE FILE\r\n", name.c_str());
  return {};
}

// The four-plane conversion of a loaded planar bundle into one byte per pixel.
farptr planarconversion(farptr loaded, const std::string& name) {
  uint16_t size = chunkysize(loaded);
  farptr map = resources::locateentry(loaded, "!MGA");
  // The map is copied out while the source is still loaded, as recolouring runs after it has been
  // freed.
  if (!map.isnull()) setmgamap(pc::huge(map, driver::shapeheader));
  farptr block = memory::reservememory(memory::stripdirectory(name.c_str()), size);
  // A provisional size, the whole block; planartochunky replaces it with the exact byte count.
  pc::poke32(block, static_cast<uint32_t>(size) * 16);
  shapeconv::planartochunky(loaded, block);
  memory::freememory(loaded);
  block = memory::movememorydown(block);
  // Recolouring follows the move, so it works on the block's final address.
  shapeconv::recolourshapes(block, self.mgamap);
  return block;
}

farptr loadbyextension(const std::string& name, int16_t fatal) {
  const char* extension = extensionof(name);
  bool packed = is(extension, ".PVS") || is(extension, ".XVS") || is(extension, ".PES");
  // An extension outside the known ones is read as a plain file and returned without a pass.
  farptr bundle = loadchecked(name.c_str(), fatal, packed, isplanar(extension));
  if (bundle.isnull()) return {};
  if (is(extension, ".PVS")) return reorderloaded(bundle, largestbitmap(bundle));
  // The unflip pass must come first, because the plane conversion expects each block in rows. An
  // ".ESH" bundle goes straight to the conversion.
  if (is(extension, ".PES")) return planarconversion(unfliploaded(bundle, planarunflipparagraphs), name);
  if (is(extension, ".ESH")) return planarconversion(bundle, name);
  return bundle;
}

// Counts the leading planes only: low nibbles 1, 2, 0, 8 give 2. planartochunky stops at the same
// place, so this is the number of blocks it reads.
uint32_t planarblocks(const driver::shape& s) {
  uint32_t blocks = 0;
  while (blocks < 4 && (s.planes[blocks] & 0x0F) != 0) ++blocks;
  return blocks;
}

}  // namespace

farptr loadadaptershapes(const char* name, int16_t fatal) { return driver::current->loadadaptershapes(name, fatal); }
farptr loadshapefile(const char* name) { return loadadaptershapes(name, 1); }
farptr loadshapefilequiet(const char* name) { return loadadaptershapes(name, 0); }

farptr loadchunkyshapes(const char* name, int16_t fatal) {
  std::string file = name;
  if (std::strchr(memory::stripdirectory(name), '.') != nullptr) {
    farptr cached = memory::recallmemory(file.c_str());
    return cached.isnull() ? loadbyextension(file, fatal) : cached;
  }
  // Cache and disk are tried together for each form, so a ".PVS" on disk wins over a ".VSH"
  // already in the cache.
  for (const char* extension : genericlist) {
    file = std::string(name) + extension;
    farptr cached = memory::recallmemory(file.c_str());
    if (!cached.isnull()) return cached;
    if (files::findfirstfile(file.c_str()) != nullptr) break;
  }
  return loadbyextension(file, fatal);
}

// The list needs at least one form, or `load` would get an empty name.
farptr loadadapterframe(const char* name, int16_t fatal, const char* const* list, int count, formloader load) {
  if (std::strchr(memory::stripdirectory(name), '.') != nullptr) {
    farptr cached = memory::recallmemory(name);
    return cached.isnull() ? load(name, fatal) : cached;
  }
  // Unlike the generic loader, this searches the cache for all forms before looking at the disk,
  // so any cached form wins over a file.
  for (int i = 0; i < count; ++i) {
    farptr cached = memory::recallmemory((std::string(name) + list[i]).c_str());
    if (!cached.isnull()) return cached;
  }
  std::string file;
  for (int i = 0; i < count; ++i) {
    file = std::string(name) + list[i];
    if (files::findfirstfile(file.c_str()) != nullptr) break;
  }
  return load(file.c_str(), fatal);
}

// On success the caller owns the block; after a refusal it has already been freed.
farptr loadchecked(const char* file, int16_t fatal, bool packed, bool planar) {
  farptr bundle = packed ? files::loadpackedfile(file, fatal != 0) : files::loadfile(file, fatal != 0);
  if (bundle.isnull()) return {};
  return validbundle(bundle, planar) ? bundle : refuse(bundle, file, fatal);
}

// The bundle is reordered in place and the same pointer comes back. The work block's size sets the
// largest shape the pass accepts.
farptr reorderloaded(farptr bundle, uint16_t paragraphs) {
  farptr work = memory::reservememory("UNFLIP", paragraphs);
  shapeconv::reordershapes(bundle, work);
  memory::freememory(work);
  return bundle;
}

farptr unfliploaded(farptr bundle, uint16_t paragraphs) {
  farptr work = memory::reservememory("UNFLIP", paragraphs);
  shapeconv::unflipshapes(bundle, work);
  memory::freememory(work);
  return bundle;
}

farptr loadchunkyshapefile(const char* name) { return loadchunkyshapes(name, 1); }
farptr loadchunkyshapefilequiet(const char* name) { return loadchunkyshapes(name, 0); }

// The bytes are copied, so the source may be freed afterwards.
void setmgamap(farptr sixteen) { pc::read(sixteen, self.mgamap, sizeof self.mgamap); }
const uint8_t* mgamap() { return self.mgamap; }

farptr loadpackedshapes(const char* name, int16_t fatal) { return driver::current->loadpackedshapes(name, fatal); }
farptr loadpackedshapefile(const char* name) { return loadpackedshapes(name, 1); }
farptr loadpackedshapesquiet(const char* name) { return loadpackedshapes(name, 0); }

void loadcolourmap(farptr bundle, char which) { driver::current->loadcolourmap(bundle, which); }

uint16_t largestbitmap(farptr bundle) {
  uint32_t largest = 0;
  for (uint16_t i = 0; i < resources::entrycount(bundle); ++i) {
    driver::shape s;
    pc::read(resources::entrypointer(bundle, i), &s, sizeof s);
    // The added 32 bytes cover the rounding down: 10 by 10 pixels give 132 / 16 = 8 paragraphs, or
    // 128 bytes for 100 pixels. The largest 16-bit width and height still fit the 32-bit sum.
    largest = std::max(largest, (static_cast<uint32_t>(s.width) * s.height + 32) / 16);
  }
  return static_cast<uint16_t>(std::min<uint32_t>(largest, 0xFFFF));
}

uint16_t chunkysize(farptr bundle) {
  uint16_t n = resources::entrycount(bundle);
  // Directory plus slack: the offsets end at 6 + 8n, and the rest covers the bytes lost in the
  // division. One shape of 100 bytes per plane gives 856 / 16 = 53 paragraphs, 848 bytes, where
  // 830 are needed.
  uint32_t bytes = 16 + 8u * n + 16;
  for (uint16_t i = 0; i < n; ++i) {
    driver::shape s;
    pc::read(resources::entrypointer(bundle, i), &s, sizeof s);
    // The same rule as in the conversion, so a shape too large for it counts as a bare header.
    bytes += 16 + shapeconv::chunkybytes(static_cast<uint32_t>(s.width) * s.height);
  }
  return static_cast<uint16_t>(std::min<uint32_t>(bytes / 16, 0xFFFF));
}

// Length of the run of equal bytes at p: 5, 5, 5, 7 gives 3. It is at least 1 and stops at 65535
// or the end of memory; p itself must lie in memory.
uint16_t runlength(farptr p) {
  uint32_t start = pc::linear(p), n = 0;
  uint8_t first = pc::ram()[start];
  while (n < 0xFFFF && start + n < pc::memorysize && pc::ram()[start + n] == first) ++n;
  return static_cast<uint16_t>(n);
}

bool validbundle(farptr bundle, bool planar) {
  uint32_t size = memory::blockbytes(bundle);
  // The total size and the count take six bytes, and must be there before the count is read.
  if (size < 6) return false;
  uint16_t n = pc::peek16(bundle + 4);
  // The directory must fit before any offset in it is read.
  if (dataarea(n) > size) return false;
  for (uint16_t i = 0; i < n; ++i) {
    uint32_t offset = pc::peek32(pc::huge(bundle, 6 + 4 * n + 4 * i));
    uint32_t start = dataarea(n) + offset;
    // A huge offset could wrap the sum in `start`, so the offset alone is tested first.
    if (offset > size || start + driver::shapeheader > size) return false;
    driver::shape s;
    pc::read(pc::huge(bundle, static_cast<int32_t>(start)), &s, sizeof s);
    // Four planes of 65535 by 65535 exceed 32 bits, hence the 64-bit product.
    uint64_t bytes = static_cast<uint64_t>(s.width) * s.height * (planar ? planarblocks(s) : 1);
    // One plane must fit the unflip work block of 16000 bytes.
    if (planar && static_cast<uint64_t>(s.width) * s.height > planarunflipparagraphs * 16u) return false;
    if (start + driver::shapeheader + bytes > size) return false;
  }
  return true;
}

}  // namespace engine::shapefiles
