// Random track blocks through the path analysis and the ground query: any
// bytes must give an error code or tables, never a read outside them.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/memory.h"
#include "frontend/gamesetup.h"
#include "platform/machine.h"
#include "race/ground.h"
#include "race/tables.h"
#include "race/trackpath.h"

namespace {

struct harness {
  pc::scopedmachine machine;
  pc::farptr track;
  harness() {
    engine::memory::initmemory();
    race::tables::reservetrakdata();
    track = race::tables::table(offsetof(frontend::trakdata::layout, tiles));
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static harness h;
  uint8_t block[sizeof(frontend::gamesetup::trackblock)] = {};
  std::memcpy(block, data, size < sizeof block ? size : sizeof block);
  pc::write(h.track, block, sizeof block);
  uint16_t code = race::trackpath::buildtrackpath();
  if (code > race::trackpath::terrainedges) __builtin_trap();
  // Points from the bytes past the block, each with its previous point.
  engine::fixmath::vector3 out[8];
  for (size_t i = sizeof block; i + 12 <= size; i += 12) {
    auto word = [&](size_t k) { return static_cast<int16_t>(data[i + k] | (data[i + k + 1] << 8)); };
    engine::fixmath::vector3 p{word(0), word(2), word(4)}, q{word(6), word(8), word(10)};
    race::ground::groundquery(p, q);
    race::ground::heightabovesurface(race::ground::lastquery().planeindex, p.x, p.y, p.z);
  }
  for (int c = 0; c < 30; c += 7)
    for (int r = 0; r < 30; r += 5) race::ground::obstaclepoints(c, r, out);
  return 0;
}
