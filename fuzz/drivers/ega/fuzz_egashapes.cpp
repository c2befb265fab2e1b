// Random shape files through the EGA build's loader (each form of its list,
// the four-plane ones natively, the 256-colour ones converted), the packer
// and the packed loader, then every loaded shape drawn clipped at several
// shifts on both pages and into a window in memory: a bad file is refused,
// a good one draws, and the blocks around the window stay as they were.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "drivers/ega/ega.h"
#include "engine/display.h"
#include "engine/memory.h"
#include "engine/resources.h"
#include "engine/shapefiles.h"
#include "fuzz/support/scratchfolder.h"
#include "platform/cpu.h"
#include "platform/input.h"
#include "platform/machine.h"

namespace {

constexpr uint8_t canary = 0xC5;
constexpr uint32_t canarybytes = 64;

const fuzzsupport::scratchfolder& folder() {
  static const fuzzsupport::scratchfolder made("vortag-fuzz-ega");
  return made;
}

pc::farptr makecanary() {
  pc::farptr c = engine::memory::reservebytes("CANARY", canarybytes);
  pc::fill(c, canary, canarybytes);
  return c;
}

void checkcanary(pc::farptr c) {
  for (uint32_t i = 0; i < canarybytes; ++i)
    if (pc::peek8(c + static_cast<int32_t>(i)) != canary) std::abort();
}

// The first entries only: a directory may name one large shape many times.
void drawall(pc::farptr bundle, bool packed) {
  uint16_t n = engine::resources::entrycount(bundle);
  for (uint16_t i = 0; i < n && i < 8; ++i) {
    pc::farptr s = engine::resources::entrypointer(bundle, i);
    for (int16_t x : {-13, 0, 5, 311}) {
      if (packed) {
        ega::putpackedclipxy(s, x, -2);
      } else {
        ega::putshapeclipxy(s, x, -2);
        ega::andshapecliphot(s, x, 100);
        ega::orshapeclippos(s);
      }
    }
  }
}

void everywhere(pc::farptr bundle, pc::farptr window, bool packed) {
  ega::drawhidden();
  drawall(bundle, packed);
  ega::drawvisible();
  drawall(bundle, packed);
  ega::table.setwindow(window);
  drawall(bundle, packed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const char* extensions[] = {".PES", ".ESH", ".PVS", ".XVS", ".VSH", ".DAT"};
  std::string name = std::string("fuzz") + extensions[data[0] % 6];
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
    ega::select();
    ega::initvideo();
    pc::farptr bundle = engine::shapefiles::loadshapefilequiet(name.c_str());
    if (!bundle.isnull()) {
      pc::farptr before = makecanary();
      pc::farptr window = ega::windowdef(37, 23, 11);
      pc::farptr after = makecanary();
      everywhere(bundle, window, false);
      checkcanary(before);
      checkcanary(after);
      engine::memory::freememory(after);
      engine::display::releasewindow(window);
      engine::memory::freememory(before);
      engine::memory::freememory(bundle);
      pc::farptr packed = engine::shapefiles::loadpackedshapesquiet(name.c_str());
      if (!packed.isnull()) {
        before = makecanary();
        window = ega::windowdef(37, 23, 11);
        after = makecanary();
        everywhere(packed, window, true);
        checkcanary(before);
        checkcanary(after);
      }
    }
  } catch (const pc::programexit&) {
  }
  return 0;
}
