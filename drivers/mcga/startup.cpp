// The MCGA build's packed shape loading, palette and pointer shapes.
#include "drivers/mcga/mcga.h"
#include "drivers/mcga/shared.h"
#include "engine/resources.h"
#include "engine/shapefiles.h"

namespace mcga {

farptr loadpackedshapes(const char* name, int16_t fatal) {
  return driver::shared::loadpacked(name, fatal, driver::shared::packedbound, driver::shared::packshapes);
}

void loadmousecursors(farptr windows[3]) {
  farptr bundle = engine::shapefiles::loadshapefile("zrmain");
  farptr palette = engine::resources::locateshape(bundle, "!pal");
  uint8_t rgb[768];
  // The 256 colours, three bytes each, lie after the shape header; they are read out here because
  // pointerwindows releases the bundle, after which the palette address must not be used.
  pc::read(pc::huge(palette, driver::shapeheader), rgb, sizeof rgb);
  setdacblock(0, 256, rgb);
  driver::shared::pointerwindows(bundle, windows);
}

}  // namespace mcga
