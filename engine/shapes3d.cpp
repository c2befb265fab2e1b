/*
 * Opens 3D shape files and turns an item, found by its key, into a record of counts and pointers.
 * An item is a header, the vertices, two mask tables and a list of primitives of varying length;
 * the check and the parser take these positions from the same calculation. The check walks the
 * list to its end byte before the record is filled. The record's pointers lead into the loaded
 * file, so the file must stay where it is for as long as the record is used.
 */
#include "engine/shapes3d.h"

#include <algorithm>
#include <span>
#include <string>

#include "engine/dialogs.h"
#include "engine/exitlist.h"
#include "engine/files.h"
#include "engine/loading.h"
#include "engine/resources.h"

namespace engine::shapes3d {
namespace {

// A normalised pointer has an offset of at most 15, and 15 + 65520 = 65535 is still inside its
// segment.
constexpr uint32_t maxitembytes = 0x10000 - 16;
// Indexed by type. Polygons have as many indices as their type number; a sphere has 2, a wheel 6
// and the hidden type 3.
constexpr uint8_t indexcounts[hiddentype + 1] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 2, 6, 3};

struct layout {
  uint32_t masksa, masksb, primitives;
};

// With 8 vertices and 6 primitives the masks start at 4 + 48 = 52 and 76, and the primitives at
// 100.
layout layoutof(uint8_t vertices, uint8_t primitives) {
  uint32_t a = headerbytes + vertexbytes * vertices;
  return {a, a + maskbytes * primitives, a + 2 * maskbytes * primitives};
}

// Whether the primitive at `at` fits the item and names only vertices and
// materials that exist.
bool validprimitive(std::span<const uint8_t> item, uint32_t at, uint8_t vertices, uint8_t paintsets) {
  const uint8_t type = item[at];
  const int k = indexcount(type);
  // A primitive is its type, a flag byte, one material per paint set and its vertex indices. The
  // whole length is tested before the loops below read any of it.
  if (k == 0 || at + 2 + paintsets + k > item.size()) return false;
  // A wheel also uses the two materials after its first, so that one may be at most 126.
  const uint8_t highest = type == wheeltype ? lastmaterial - (wheelmaterials - 1) : lastmaterial;
  for (uint32_t i = 0; i < paintsets; ++i)
    if (item[at + 2 + i] > highest) return false;
  for (int i = 0; i < k; ++i)
    if (item[at + 2 + paintsets + i] >= vertices) return false;
  return true;
}

bool validitem(std::span<const uint8_t> item) {
  if (item.size() < headerbytes) return false;
  const uint8_t vertices = item[0], primitives = item[1], paintsets = item[2];
  const layout l = layoutof(vertices, primitives);
  uint32_t at = l.primitives;
  for (int walked = 0;; ++walked) {
    if (at >= item.size()) return false;  // no end byte
    // The end byte is tested before the count, so a list may hold exactly as many primitives as
    // the header says, or fewer.
    if (item[at] == endoflist) return true;
    // One primitive more would have no entry in the mask tables.
    if (walked == primitives || paintsets == 0) return false;
    if (!validprimitive(item, at, vertices, paintsets)) return false;
    // A four-sided polygon with two paint sets takes 2 + 2 + 4 = 8 bytes. A checked primitive has
    // a non-zero index count and lies inside the item, so the walk advances and cannot wrap.
    at += 2 + paintsets + static_cast<uint32_t>(indexcount(item[at]));
  }
}

}  // namespace

int indexcount(uint8_t type) { return type <= hiddentype ? indexcounts[type] : 0; }

void parseshape3d(pc::farptr item, shape3drecord& record) {
  const uint8_t vertices = pc::peek8(item), primitives = pc::peek8(item + 1);
  const layout l = layoutof(vertices, primitives);
  record.vertexcount = vertices;
  record.vertices = item + static_cast<int32_t>(headerbytes);
  record.primitivecount = primitives;
  record.paintsets = pc::peek8(item + 2);
  record.unused = 0;
  record.primitives = item + static_cast<int32_t>(l.primitives);
  record.masksa = item + static_cast<int32_t>(l.masksa);
  record.masksb = item + static_cast<int32_t>(l.masksb);
}

bool checkshape3d(pc::farptr item, uint32_t size, shape3drecord& record) {
  // The record's pointers add to the item's offset, so the item must lie in
  // the segment that a normalised pointer opens.
  size = std::min(size, maxitembytes);
  // An item longer than the limit is judged by its first 65520 bytes, so its end byte must lie
  // within them.
  if (!validitem(pc::bytes(item, size))) return false;
  parseshape3d(item, record);
  return true;
}

pc::farptr locateshape3d(pc::farptr file, const char* key, uint32_t& size) {
  return resources::locateentrybytes(file, key, size);
}

bool hasshape3d(pc::farptr file, const char* key) {
  uint32_t size;
  return !locateshape3d(file, key, size).isnull();
}

void loadshape3d(pc::farptr file, const char* key, const char* filename, shape3drecord& record) {
  uint32_t size;
  const pc::farptr item = locateshape3d(file, key, size);
  if (item.isnull()) resources::locateshape(file, key);  // ends the program with its message
  if (!checkshape3d(item, size, record))
    exitlist::fatalerror("%s - %-4.4s BAD 3D SHAPE\r\n", filename, resources::padkey(key).c);
}

pc::farptr open3dshapes(const char* base) {
  const std::string packed = std::string(base) + ".p3s", plain = std::string(base) + ".3sh";
  for (;;) {
    // The packed form is preferred, also on every retry.
    if (pc::farptr file = files::loadpackedfilequiet(packed.c_str()); !file.isnull()) return file;
    if (pc::farptr file = files::loadfilequiet(plain.c_str()); !file.isnull()) return file;
    // The box that only waits for a key; before any box can be shown, the end.
    if (!dialogs::dialogsready()) exitlist::fatalerror("%s FILE ERROR\r", plain.c_str());
    const bool asking = loading::askflag();
    // The ask flag is cleared for the box only; the caller's setting is put back before the next
    // try.
    loading::setaskflag(false);
    loading::diskerrorbox();
    loading::setaskflag(asking);
  }
}

}  // namespace engine::shapes3d
