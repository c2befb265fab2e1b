// The body of the CGA and Tandy shape fuzz targets: a random shape file in
// one of the build's forms (named by the first byte) through its loader and
// conversions, the packed loader and the generic one, then every loaded
// shape drawn clipped at several places on the screen and into a window in
// memory between two canary blocks: a bad file is refused, a good one draws,
// and nothing outside the window's block changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "drivers/mcga/driver.h"
#include "engine/display.h"
#include "engine/memory.h"
#include "engine/resources.h"
#include "engine/shapefiles.h"
#include "fuzz/support/scratchfolder.h"
#include "platform/cpu.h"
#include "platform/input.h"
#include "platform/machine.h"

namespace fuzzsupport {

constexpr uint8_t canary = 0xC5;
constexpr uint32_t canarybytes = 64;

inline pc::farptr makecanary() {
  pc::farptr c = engine::memory::reservebytes("CANARY", canarybytes);
  pc::fill(c, canary, canarybytes);
  return c;
}

inline void checkcanary(pc::farptr c) {
  for (uint32_t i = 0; i < canarybytes; ++i)
    if (pc::peek8(c + static_cast<int32_t>(i)) != canary) std::abort();
}

enum class drawing { raw, packed, keyed };

// The first entries only: a directory may name one large shape many times.
inline void drawall(pc::farptr bundle, drawing how) {
  const driver::entries& d = *driver::current;
  uint16_t n = engine::resources::entrycount(bundle);
  for (uint16_t i = 0; i < n && i < 8; ++i) {
    pc::farptr s = engine::resources::entrypointer(bundle, i);
    for (int16_t x : {-13, 0, 5, 311}) {
      if (how == drawing::packed) {
        d.putpackedclipxy(s, x, -2);
      } else if (how == drawing::keyed) {
        d.putkeyedclipxy(s, x, 3);
        d.zoomshapeclipxy(300, s, x, 190);
      } else {
        d.putshapeclipxy(s, x, -2);
        d.andshapecliphot(s, x, 100);
        d.orshapeclippos(s);
      }
    }
  }
}

// On the screen, then into a window between two canaries, which are checked.
inline void everywhere(pc::farptr bundle, drawing how) {
  const driver::entries& d = *driver::current;
  drawall(bundle, how);
  pc::farptr before = makecanary();
  pc::farptr window = d.windowdef(37, 23, 15);
  pc::farptr after = makecanary();
  d.setwindow(window);
  drawall(bundle, how);
  d.drawvisible();
  checkcanary(before);
  checkcanary(after);
  engine::memory::freememory(after);
  engine::display::releasewindow(window);
  engine::memory::freememory(before);
}

inline int multipixelshapes(const uint8_t* data, size_t size, void (*select)(), const char* const* extensions,
                            int count) {
  if (size < 1) return 0;
  static const scratchfolder folder("vortag-fuzz-multipixel");
  std::string name = std::string("fuzz") + extensions[data[0] % count];
  folder.put(name, data + 1, size - 1);
  // One machine for every input; each starts with a fresh arena. A key waits
  // for a fatal error (memory running out ends the program).
  static pc::scopedmachine machine([] {
    pc::machineoptions options;
    options.gamedir = folder.path();
    options.mirrortext = false;
    return options;
  }());
  pc::presskey(pc::keynamed("Enter"));
  pc::releasekey(pc::keynamed("Enter"));
  try {
    engine::memory::initmemory();
    select();
    driver::current->initvideo();
    pc::farptr bundle = engine::shapefiles::loadshapefilequiet(name.c_str());
    if (!bundle.isnull()) {
      everywhere(bundle, drawing::raw);
      engine::memory::freememory(bundle);
      pc::farptr packed = engine::shapefiles::loadpackedshapesquiet(name.c_str());
      if (!packed.isnull()) {
        everywhere(packed, drawing::packed);
        engine::memory::freememory(packed);
      }
    }
    pc::farptr chunky = engine::shapefiles::loadchunkyshapefilequiet(name.c_str());
    if (!chunky.isnull()) everywhere(chunky, drawing::keyed);
  } catch (const pc::programexit&) {
  }
  return 0;
}

}  // namespace fuzzsupport
