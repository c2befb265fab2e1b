// What the race view's tests share: a fresh machine with the MCGA screen,
// the 3D pipeline reserved with the build's materials, the race's field of
// view, and a look at the pixels of the drawing target.
#pragma once

#include <cstdint>

#include "drivers/mcga/mcga.h"
#include "drivers/mcga/shared.h"
#include "engine/memory.h"
#include "platform/machine.h"
#include "tests/support/fatalerror.h"
#include "tests/support/machinestage.h"
#include "tests/support/racedrawing.h"

namespace racetest {

// The machine's game folder is the test's work folder, which holds no game
// file until the test puts one there.
class Screen : public testsupport::MachineStage {
 protected:
  Screen() : MachineStage("race") {
    bootmachine("", work);
    coretest::queuekey();
    engine::memory::initmemory();
    mcga::select();
    mcga::initvideo();
    racedrawing::preparepipeline();
    racedrawing::fullscreenview();
    driver::current->drawhidden();
    driver::current->clearwindow(0);
  }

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
};

}  // namespace racetest
