// The MCGA build's packed shape loading, palette and pointer shapes.
#include <algorithm>

#include "drivers/mcga/mcga.h"
#include "drivers/mcga/shared.h"
#include "engine/memory.h"
#include "engine/resources.h"
#include "engine/shapefiles.h"

namespace mcga {

farptr loadpackedshapes(const char* name, int16_t fatal) {
  const char* blockname = engine::memory::stripdirectory(name);
  farptr cached = engine::memory::recallmemory(blockname);
  if (!cached.isnull()) return cached;
  farptr loaded = engine::shapefiles::loadchunkyshapes(name, fatal);
  if (loaded.isnull()) return {};
  // Shapes that seldom repeat grow when packed: reserve the worst case and
  // let the packer shrink the block to what it wrote.
  uint32_t worst = (driver::shared::packedbound(loaded) + 15) / 16;
  uint16_t paragraphs = static_cast<uint16_t>(
      std::min<uint32_t>(0xFFFF, std::max<uint32_t>(engine::memory::blocksize(loaded), worst)));
  farptr packed = engine::memory::reservememory(blockname, paragraphs);
  driver::shared::packshapes(loaded, packed);
  engine::memory::freememory(loaded);
  return engine::memory::movememorydown(packed);
}

void loadmousecursors(farptr windows[3]) {
  farptr bundle = engine::shapefiles::loadshapefile("zrmain");
  farptr palette = engine::resources::locateshape(bundle, "!pal");
  uint8_t rgb[768];
  pc::read(pc::huge(palette, driver::shapeheader), rgb, sizeof rgb);
  setdacblock(0, 256, rgb);
  farptr picture = engine::resources::locateshape(bundle, "smou");
  uint16_t pixels = table.startup.pixelsperbyte;
  uint16_t w = static_cast<uint16_t>(pc::peek16(picture) * pixels), h = pc::peek16(picture + 2);
  engine::memory::releasememory(bundle);
  windows[0] = windowdef(w, h, 15);
  windows[1] = windowdef(w, h, 15);
  windows[2] = windowdef(static_cast<uint16_t>(w + pixels), h, 15);
  bundle = engine::shapefiles::loadshapefile("zrmain");
  driver::shared::setwindow(windows[0]);
  putshapexy(engine::resources::locateshape(bundle, "smou"), 0, 0);
  driver::shared::setwindow(windows[1]);
  putshapexy(engine::resources::locateshape(bundle, "mmou"), 0, 0);
  engine::memory::releasememory(bundle);
  driver::shared::drawvisible();
}

}  // namespace mcga
