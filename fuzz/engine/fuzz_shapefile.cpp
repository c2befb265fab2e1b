// Random shape files through the generic loader, the packed loader and the
// conversions, then every loaded shape drawn clipped: a bad file is refused,
// a good one draws, and nothing writes outside the blocks it was given.
#include <cstddef>
#include <cstdint>
#include <string>

#include "drivers/mcga/mcga.h"
#include "engine/memory.h"
#include "engine/resources.h"
#include "engine/shapefiles.h"
#include "fuzz/support/scratchfolder.h"
#include "platform/cpu.h"
#include "platform/input.h"
#include "platform/machine.h"

namespace {

const fuzzsupport::scratchfolder& folder() {
  static const fuzzsupport::scratchfolder made("vortag-fuzz-shapes");
  return made;
}

void drawall(pc::farptr bundle, bool packed) {
  for (uint16_t i = 0; i < engine::resources::entrycount(bundle); ++i) {
    pc::farptr s = engine::resources::entrypointer(bundle, i);
    if (packed) {
      mcga::putpackedcliphot(s, 160, 100);
    } else {
      mcga::putshapeclipxy(s, -3, -2);
      mcga::putkeyedcliphot(s, 300, 190);
      mcga::zoomshapeclipxy(300, s, 10, 10);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const char* extensions[] = {".VSH", ".XVS", ".PVS", ".ESH", ".PES"};
  std::string name = std::string("fuzz") + extensions[data[0] % 5];
  folder().put(name, data + 1, size - 1);
  // One machine for every input; each starts with a fresh arena. A key waits
  // for a fatal error (memory running out ends the program).
  static pc::scopedmachine machine([] {
    pc::machineoptions options;
    options.gamedir = folder().path();
    options.mirrortext = false;
    return options;
  }());
  pc::presskey(pc::keynamed("Enter"));
  pc::releasekey(pc::keynamed("Enter"));
  try {
    engine::memory::initmemory();
    mcga::select();
    mcga::initvideo();
    pc::farptr bundle = engine::shapefiles::loadchunkyshapefilequiet(name.c_str());
    if (!bundle.isnull()) {
      drawall(bundle, false);
      engine::memory::freememory(bundle);
      pc::farptr packed = engine::shapefiles::loadpackedshapesquiet(name.c_str());
      if (!packed.isnull()) drawall(packed, true);
    }
  } catch (const pc::programexit&) {
  }
  return 0;
}
