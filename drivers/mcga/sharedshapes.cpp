// Shape-file and blit steps that every build takes alike: the packed loading,
// the pointer's windows, and the geometry of a scaled blit.
#include <algorithm>

#include "drivers/mcga/shared.h"
#include "engine/memory.h"
#include "engine/resources.h"
#include "engine/shapefiles.h"

namespace driver::shared {

// Shapes that seldom repeat grow when packed: the block is reserved for the
// worst case and shrunk by the packer to what it wrote.
farptr loadpacked(const char* name, int16_t fatal, uint32_t (*bound)(farptr), void (*pack)(farptr, farptr)) {
  const char* blockname = engine::memory::stripdirectory(name);
  farptr cached = engine::memory::recallmemory(blockname);
  if (!cached.isnull()) return cached;
  farptr loaded = current->loadadaptershapes(name, fatal);
  if (loaded.isnull()) return {};
  // Bytes become 16-byte paragraphs, rounded up: 17 bytes take 2. The block is at least as large
  // as the loaded one and stops at 0xFFFF, the most the 16-bit count can hold.
  uint32_t worst = (bound(loaded) + 15) / 16;
  auto paragraphs = static_cast<uint16_t>(
      std::min<uint32_t>(0xFFFF, std::max<uint32_t>(engine::memory::blocksize(loaded), worst)));
  farptr packed = engine::memory::reservememory(blockname, paragraphs);
  pack(loaded, packed);
  engine::memory::freememory(loaded);
  // pack has read the loaded bundle by now, so that one can go first; the packed block may move,
  // so only the returned address counts.
  return engine::memory::movememorydown(packed);
}

void pointerwindows(farptr bundle, farptr windows[3]) {
  const entries& d = *current;
  farptr picture = engine::resources::locateshape(bundle, "smou");
  uint16_t pixels = d.startup.pixelsperbyte;
  auto w = static_cast<uint16_t>(pc::peek16(picture) * pixels), h = pc::peek16(picture + 2);
  // Both sizes are read before this release. The width word counts bytes, so 8 with 2 pixels a
  // byte makes 16 pixels; the shapes are located afresh in the bundle loaded below.
  engine::memory::releasememory(bundle);
  windows[0] = d.windowdef(w, h, 15);
  windows[1] = d.windowdef(w, h, 15);
  windows[2] = d.windowdef(static_cast<uint16_t>(w + pixels), h, 15);
  bundle = engine::shapefiles::loadshapefile("zrmain");
  d.setwindow(windows[0]);
  d.putshapexy(engine::resources::locateshape(bundle, "smou"), 0, 0);
  d.setwindow(windows[1]);
  d.putshapexy(engine::resources::locateshape(bundle, "mmou"), 0, 0);
  engine::memory::releasememory(bundle);
  d.drawvisible();
}

bool placezoom(uint16_t scale, const shape& s, int32_t x, int32_t y, bool hot, bool clip, zoomed& z) {
  // scale is 8.8 fixed point, 256 being full size; 0 would divide by zero below.
  if (scale < 2) return false;
  z.width = static_cast<int32_t>((static_cast<uint32_t>(s.width) * scale) >> 8);
  z.height = static_cast<int32_t>((static_cast<uint32_t>(s.height) * scale) >> 8);
  if (z.width == 0 || z.height == 0) return false;
  z.x = hot ? x - ((static_cast<int32_t>(s.hotx) * scale) >> 8) : x;
  z.y = hot ? y - ((static_cast<int32_t>(s.hoty) * scale) >> 8) : y;
  z.placedx = z.x;
  z.step = 65536u / scale;
  // At scale 128 the step is 512, two source pixels for each drawn one, so the first column is 1.
  // A cut of 3 pixels adds 3 * 512 >> 8 = 6 and starts at column 7.
  z.column = z.row = (z.step >> 8) / 2;
  z.columnfraction = z.rowfraction = 0;
  if (!clip) return true;
  const window& c = current->currentwindow();
  if (z.x < c.clipleft) {
    auto cut = static_cast<uint32_t>(c.clipleft - z.x);
    z.width -= static_cast<int32_t>(cut);
    z.column += (cut * z.step) >> 8;
    z.columnfraction = (cut * z.step) & 0xFF;
    z.x = c.clipleft;
  }
  if (z.y < c.cliptop) {
    auto cut = static_cast<uint32_t>(c.cliptop - z.y);
    z.height -= static_cast<int32_t>(cut);
    z.row += (cut * z.step) >> 8;
    z.rowfraction = (cut * z.step) & 0xFF;
    z.y = c.cliptop;
  }
  // The width is measured from the moved x, so a shape wholly outside ends at 0 or less and is
  // refused.
  z.width = std::min<int32_t>(z.width, c.clipright - z.x);
  z.height = std::min<int32_t>(z.height, c.clipbottom - z.y);
  return z.width > 0 && z.height > 0;
}

}  // namespace driver::shared
