// What the race view's tests share: a fresh machine with the MCGA screen,
// the 3D pipeline reserved with the build's materials, the race's field of
// view, and a look at the pixels of the drawing target.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "drivers/mcga/mcga.h"
#include "drivers/mcga/shared.h"
#include "engine/fixmath.h"
#include "engine/memory.h"
#include "platform/machine.h"
#include "race/pipeline.h"
#include "tests/support/fatalerror.h"

namespace racetest {

class Screen : public ::testing::Test {
 protected:
  static pc::machineoptions quiet() {
    pc::machineoptions options;
    options.mirrortext = false;
    return options;
  }
  explicit Screen(const pc::machineoptions& options = quiet()) {
    machine = std::make_unique<pc::scopedmachine>(options);
    coretest::queuekey();
    engine::memory::initmemory();
    mcga::select();
    mcga::initvideo();
    race::pipeline::initrender();
    const driver::colourtables& c = driver::current->colours;
    race::pipeline::setmaterials(c.materialcolour, c.materialsecond, c.materialkind, c.materialpattern);
    engine::fixmath::setfieldofview(35, 200 / 6, 320, 200);
    driver::current->drawhidden();
    driver::current->clearwindow(0);
  }
  ~Screen() override { driver::current = nullptr; }

  // The pixel of the current window.
  static uint8_t pixel(int x, int y) {
    const driver::window& w = driver::current->currentwindow();
    const uint16_t row = pc::peek16(pc::farptr(mcga::rowtablespace().seg, static_cast<uint16_t>(w.rowtable + 2 * y)));
    return pc::peek8(pc::farptr(w.segment, static_cast<uint16_t>(row + x)));
  }
  static int count(uint8_t colour) {
    int n = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) n += pixel(x, y) == colour;
    return n;
  }

  std::unique_ptr<pc::scopedmachine> machine;
};

}  // namespace racetest
