// Random 3D shape files through the checking loader and the 3D pipeline:
// every item the checks accept is drawn from a few cameras, near and far,
// turned and at half size; a bad item is refused, and nothing reads or
// writes outside the item, the pipeline's tables or the screen.
#include <cstddef>
#include <cstdint>

#include "drivers/mcga/mcga.h"
#include "engine/fixmath.h"
#include "engine/memory.h"
#include "engine/resources.h"
#include "engine/shapes3d.h"
#include "platform/machine.h"
#include "race/pipeline.h"

namespace {

namespace pl = race::pipeline;

struct harness {
  pc::scopedmachine machine;
  harness() {
    engine::memory::initmemory();
    mcga::select();
    mcga::initvideo();
    pl::initrender();
    const driver::colourtables& c = driver::current->colours;
    pl::setmaterials(c.materialcolour, c.materialsecond, c.materialkind, c.materialpattern);
    engine::fixmath::setfieldofview(35, 33, 320, 200);
  }
};

struct camera {
  int16_t roll, pitch, yaw;
  bool halfsize;
};
constexpr camera cameras[] = {{0, -60, 300, false}, {40, 900, 700, true}};

struct placement {
  int16_t x, y, z, yaw;
  uint8_t flags;
};
constexpr placement places[] = {{0, -40, 600, 0, 0}, {0, 0, 30, 256, pl::keeporder | pl::growrect},
                                {5, 5, 5, 900, pl::cameraspace}};

void draw(const engine::shapes3d::shape3drecord& r, uint8_t paintset) {
  race::dirtyrects::screenrect rect = race::dirtyrects::emptyrect;
  for (const camera& c : cameras) {
    pl::setcamera(c.roll, c.pitch, c.yaw, race::dirtyrects::fullscreen, c.halfsize);
    for (const placement& p : places) {
      pl::drawobject o{};
      o.x = p.x, o.y = p.y, o.z = p.z;
      o.shape = &r;
      o.rect = &rect;
      o.yaw = p.yaw;
      o.radius = 200;
      o.flags = p.flags;
      o.paintset = paintset;
      pl::addshape(o);
    }
    pl::drawpolylist();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static harness h;
  if (size < 2 || size > 60000) return 0;
  // The first byte picks the paint set; the rest is the file.
  const pc::farptr file = engine::memory::reservebytes("fuzz.3sh", static_cast<uint32_t>(size - 1));
  pc::write(file, data + 1, static_cast<uint32_t>(size - 1));
  for (uint16_t i = 0, n = engine::resources::entrycount(file); i < n && i < 4; ++i) {
    const pc::farptr entry = engine::resources::entrypointer(file, i);
    if (entry.isnull()) continue;
    const uint32_t start = pc::linear(entry) - pc::linear(file);
    engine::shapes3d::shape3drecord r;
    if (engine::shapes3d::checkshape3d(entry, static_cast<uint32_t>(size - 1) - start, r)) draw(r, data[0]);
  }
  engine::memory::freememory(file);
  return 0;
}
