// For the tests that draw through the MCGA build: a fresh machine with the
// memory manager and the MCGA driver started, shapes and windows in emulated
// memory, a per-pixel view of the current window, and guard bytes around test
// blocks.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "drivers/mcga/driver.h"
#include "drivers/mcga/mcga.h"
#include "drivers/mcga/shared.h"
#include "engine/memory.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "tests/support/fatalerror.h"
#include "tests/support/pixelimage.h"
#include "tests/support/shapebundle.h"

namespace mcgatest {

using bytes = std::vector<uint8_t>;
using pc::farptr;

using testsupport::image;

inline driver::window descriptor(farptr w) {
  driver::window d;
  pc::read(w, &d, sizeof d);
  return d;
}

inline uint16_t rowoffset(const driver::window& w, int y) {
  return pc::peek16(farptr(pc::farptr(mcga::screenwindow()).seg, static_cast<uint16_t>(w.rowtable + 2 * y)));
}

// The pixels of the current window, read through its row table.
inline image capture() {
  const driver::window& w = driver::current->currentwindow();
  uint16_t rows = driver::shared::windowheight(w);
  image img{w.width, rows, bytes(static_cast<size_t>(w.width) * rows)};
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < w.width; ++x)
      img.at(x, y) = pc::peek8(farptr(w.segment, static_cast<uint16_t>(rowoffset(w, y) + x)));
  return img;
}

// Fills the current window with a pattern that no test colour repeats.
inline void scribble() {
  const driver::window& w = driver::current->currentwindow();
  uint16_t rows = driver::shared::windowheight(w);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < w.width; ++x)
      pc::poke8(farptr(w.segment, static_cast<uint16_t>(rowoffset(w, y) + x)), static_cast<uint8_t>(x * 3 + y * 7));
}

class Mcga : public ::testing::Test {
 protected:
  Mcga() {
    pc::machineoptions options;
    options.mirrortext = false;
    machine = std::make_unique<pc::scopedmachine>(options);
    coretest::queuekey();  // an unexpected fatal error fails the test instead of waiting
    engine::memory::initmemory();
    mcga::select();
    mcga::initvideo();
  }
  ~Mcga() override { driver::current = nullptr; }

  // A shape in a block of its own, with 16 guard bytes after it.
  farptr makeshape(uint16_t w, uint16_t h, const bytes& data, int16_t hotx = 0, int16_t hoty = 0,
                   int16_t posx = 0, int16_t posy = 0) {
    uint32_t n = static_cast<uint32_t>(w) * h;
    farptr block = engine::memory::reservebytes("TESTSHAPE", driver::shapeheader + n + guardsize);
    driver::shape s{w, h, hotx, hoty, posx, posy, {}};
    pc::write(block, &s, sizeof s);
    if (n) pc::write(block + driver::shapeheader, data.data(), n);
    guard(pc::huge(block, static_cast<int32_t>(driver::shapeheader + n)));
    return block;
  }

  // A w by h window made current, filled with the scribble pattern, with
  // guard bytes written over the rest of its block.
  farptr makewindow(uint16_t w, uint16_t h) {
    farptr win = mcga::windowdef(w, h, 15);
    driver::window d = descriptor(win);
    uint32_t used = driver::shapeheader + static_cast<uint32_t>(w) * h;
    uint32_t room = engine::memory::blockbytes(farptr(d.segment, 0)) - used;
    pc::fill(pc::huge(farptr(d.segment, 0), static_cast<int32_t>(used)), guardbyte, room);
    guards.push_back({pc::huge(farptr(d.segment, 0), static_cast<int32_t>(used)), room});
    driver::current->setwindow(win);
    scribble();
    return win;
  }

  void guard(farptr p) {
    pc::fill(p, guardbyte, guardsize);
    guards.push_back({p, guardsize});
  }

  void expectguards() const {
    for (const auto& g : guards)
      for (uint32_t i = 0; i < g.size; ++i)
        ASSERT_EQ(pc::peek8(pc::huge(g.at, static_cast<int32_t>(i))), guardbyte)
            << "guard byte " << i << " at " << std::hex << g.at.seg << ":" << g.at.off;
  }

  static constexpr uint8_t guardbyte = 0xA5;
  static constexpr uint32_t guardsize = 16;
  struct guarded {
    farptr at;
    uint32_t size;
  };
  std::vector<guarded> guards;
  std::unique_ptr<pc::scopedmachine> machine;
};

using entry = testsupport::shapeentry;
using testsupport::bundlebytes;
inline entry shapeentry(const std::string& name, uint16_t w, const bytes& data) {
  return {name, driver::shape{w, static_cast<uint16_t>(w ? data.size() / w : 0), 0, 0, 0, 0, {}}, data};
}

inline bytes counting(size_t n, int step = 1, int start = 1) {
  bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(start + step * static_cast<int>(i));
  return b;
}

}  // namespace mcgatest
