// Shape files in the builds of several pixels a byte: the build's shapes
// packed in memory, the mouse pointer's windows, and the frame of their
// conversions.
#include <algorithm>
#include <cstring>
#include <vector>

#include "drivers/cga/multipixel.h"
#include "drivers/mcga/shared.h"
#include "engine/memory.h"
#include "engine/resources.h"
#include "engine/shapefiles.h"

namespace multipixel {

// Shapes that seldom repeat grow when packed: the block is reserved for the
// worst case and shrunk by the packer to what it wrote.
farptr loadpackedshapes(const char* name, int16_t fatal) {
  const char* blockname = engine::memory::stripdirectory(name);
  farptr cached = engine::memory::recallmemory(blockname);
  if (!cached.isnull()) return cached;
  farptr loaded = driver::current->loadadaptershapes(name, fatal);
  if (loaded.isnull()) return {};
  uint32_t worst = (driver::shared::packedbound(loaded) + 15) / 16;
  auto paragraphs = static_cast<uint16_t>(
      std::min<uint32_t>(0xFFFF, std::max<uint32_t>(engine::memory::blocksize(loaded), worst)));
  farptr packed = engine::memory::reservememory(blockname, paragraphs);
  driver::shared::packshapes(loaded, packed);
  engine::memory::freememory(loaded);
  return engine::memory::movememorydown(packed);
}

// The picture and the mask of the pointer, each in a window of its size, and
// a third window one byte wider for what lies under it.
void loadmousecursors(farptr windows[3]) {
  const driver::entries& d = *driver::current;
  farptr bundle = engine::shapefiles::loadshapefile("zrmain");
  farptr picture = engine::resources::locateshape(bundle, "smou");
  uint16_t pixels = d.startup.pixelsperbyte;
  auto w = static_cast<uint16_t>(pc::peek16(picture) * pixels), h = pc::peek16(picture + 2);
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

void convertshapes(farptr source, farptr destination, uint32_t (*bytes)(const driver::shape&),
                   shapeconverter convert) {
  uint16_t n = engine::resources::entrycount(source);
  uint32_t limit = engine::memory::blockbytes(destination);
  std::vector<uint8_t> out(driver::bundledirsize(n), 0);
  pc::read(pc::huge(source, 4), out.data() + 4, 2 + 4u * n);
  for (uint16_t i = 0; i < n; ++i) {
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
    out.resize(at + driver::shapeheader + size, 0);
    convert(from, pc::huge(entry, driver::shapeheader), to, out.data() + at + driver::shapeheader);
    std::memcpy(out.data() + at, &to, sizeof to);
  }
  auto total = static_cast<uint32_t>(out.size());
  for (int b = 0; b < 4; ++b) out[b] = static_cast<uint8_t>(total >> (8 * b));
  pc::write(destination, out.data(), total);
}

uint32_t convertedparagraphs(farptr source, uint32_t (*bytes)(const driver::shape&)) {
  uint16_t n = engine::resources::entrycount(source);
  uint64_t total = 16 + 8u * n + 16;
  for (uint16_t i = 0; i < n; ++i) {
    driver::shape s;
    pc::read(engine::resources::entrypointer(source, i), &s, sizeof s);
    total += driver::shapeheader + bytes(s);
  }
  return static_cast<uint32_t>(std::min<uint64_t>(total / 16, 0x10000));
}

}  // namespace multipixel
