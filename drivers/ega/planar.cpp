// Placing a shape and listing its data blocks, for every EGA blit.
#include "drivers/ega/planar.h"

namespace ega::planar {

placed placeshape(farptr shape, place how, int16_t x, int16_t y) {
  placed p{x, y, {}, pc::linear(shape) + driver::shapeheader};
  pc::read(shape, &p.header, sizeof p.header);
  if (how == place::hot) {
    p.x = x - p.header.hotx;
    p.y = y - p.header.hoty;
  } else if (how == place::pos) {
    p.x = p.header.posx;
    p.y = p.header.posy;
  }
  return p;
}

int listedblocks(const driver::shape& s) {
  int n = 0;
  while (n < 4 && (s.planes[n] & 0x0F) != 0) ++n;
  return n;
}

}  // namespace ega::planar
