// What the EGA driver tests share: a fresh machine with the memory manager
// and the EGA driver started, EGA shapes built in emulated memory, the
// pixels of the current window as colours 0 to 15 (read past the latches),
// a scribble that gives every plane of every pixel a different bit, guard
// bytes, and the graphics controller's state between calls.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "drivers/ega/ega.h"
#include "drivers/mcga/driver.h"
#include "drivers/mcga/shared.h"
#include "engine/memory.h"
#include "platform/ega.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "tests/support/fatalerror.h"
#include "tests/support/pixelimage.h"
#include "tests/support/shapebundle.h"

namespace egatest {

using bytes = std::vector<uint8_t>;
using pc::farptr;

// Colours of a window, row by row.
using testsupport::image;

inline driver::window descriptor(farptr w) {
  driver::window d;
  pc::read(w, &d, sizeof d);
  return d;
}

inline uint16_t rowoffset(const driver::window& w, int y) {
  return pc::peek16(farptr(ega::rowtablespace().seg, static_cast<uint16_t>(w.rowtable + 2 * y)));
}

inline uint16_t planeseg(const driver::window& w, int p) {
  const uint16_t segs[4] = {w.segment, w.plane1, w.plane2, w.plane3};
  return segs[p];
}

// The byte of plane p at offset of a window: display memory for a video
// page, the plane's segment for a window in memory (0 for a missing plane).
inline uint8_t planebyteof(const driver::window& w, int p, uint16_t offset) {
  if (w.segment == ega::screensegment) return pc::ega().plane[p][offset];
  return planeseg(w, p) ? pc::peek8(farptr(planeseg(w, p), offset)) : 0;
}
inline void setplanebyte(const driver::window& w, int p, uint16_t offset, uint8_t v) {
  if (w.segment == ega::screensegment) pc::ega().plane[p][offset] = v;
  else if (planeseg(w, p)) pc::poke8(farptr(planeseg(w, p), offset), v);
}

// The pixels of a window (its whole bytes) through its row table; or of its
// top-left corner, width by rows.
inline image captureof(const driver::window& w, int width = 0, int rows = 0) {
  if (width == 0) width = w.bytesperrow * 8;
  if (rows == 0) rows = driver::shared::windowheight(w);
  image img{width, rows, bytes(static_cast<size_t>(width) * rows)};
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < img.width; ++x) {
      uint8_t colour = 0;
      for (int p = 0; p < 4; ++p)
        colour |= ((planebyteof(w, p, static_cast<uint16_t>(rowoffset(w, y) + x / 8)) >> (7 - x % 8)) & 1) << p;
      img.at(x, y) = colour;
    }
  return img;
}
inline image capture(int width = 0, int rows = 0) { return captureof(driver::current->currentwindow(), width, rows); }

// A pattern in which neighbouring pixels and the planes of each differ.
inline uint8_t scribblecolour(int x, int y) { return static_cast<uint8_t>((x * 7 + y * 3 + (x / 8) * 5) & 15); }
inline void scribbleof(const driver::window& w, int columns = 0, int rows = 0) {
  if (columns == 0) columns = w.bytesperrow;
  if (rows == 0) rows = driver::shared::windowheight(w);
  for (int y = 0; y < rows; ++y)
    for (int b = 0; b < columns; ++b)
      for (int p = 0; p < 4; ++p) {
        uint8_t v = 0;
        for (int k = 0; k < 8; ++k) v |= ((scribblecolour(b * 8 + k, y) >> p) & 1) << (7 - k);
        setplanebyte(w, p, static_cast<uint16_t>(rowoffset(w, y) + b), v);
      }
}
inline void scribble(int columns = 0, int rows = 0) { scribbleof(driver::current->currentwindow(), columns, rows); }

// What every entry leaves: write mode 0, replace, all bits, no set/reset.
#define EXPECT_STARTUP_REGISTERS()                                               \
  do {                                                                           \
    const auto& g = pc::ega().graphics;                                          \
    EXPECT_EQ(g[pc::egaregister::mode], 0) << "mode register";                   \
    EXPECT_EQ(g[pc::egaregister::datarotate], 0) << "function select";          \
    EXPECT_EQ(g[pc::egaregister::bitmask], 0xFF) << "bit mask";                  \
    EXPECT_EQ(g[pc::egaregister::enablesetreset], 0) << "enable set/reset";      \
  } while (0)

// An EGA shape: header fields and its data blocks back to back.
struct egashape {
  uint16_t width = 0, height = 0;
  int16_t hotx = 0, hoty = 0, posx = 0, posy = 0;
  std::array<uint8_t, 4> planes{};
  bytes data;  // every block with its filler
};

// n bytes of a counting pattern.
inline bytes counting(size_t n, int step = 37, int start = 11) {
  bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(start + step * static_cast<int>(i) + (i * i) / 3);
  return b;
}

// A shape whose four blocks feed planes 0 to 3, with patterned data.
inline egashape fourplanes(uint16_t w, uint16_t h) {
  egashape s{w, h, 0, 0, 0, 0, {1, 2, 4, 8}, counting(4u * w * h)};
  return s;
}

enum class op { andop, copy, orop };

// The per-pixel model of a raw or packed blit of s with its top-left pixel
// at (X, Y): each plane the shape names takes the shape's bit for the pixel
// (0 for an all-zero plane, 1 for an all-one plane, else the data bit of the
// block that feeds it) by the operation; clipped blits keep to the pixels of
// the clip byte columns and rows. Planes outside `planes` are not there.
inline image blitmodel(image before, const egashape& s, int X, int Y, op o, bool clip, const driver::window& win,
                       uint8_t planes = 15) {
  int blocks = 0;
  while (blocks < 4 && (s.planes[blocks] & 15)) ++blocks;
  size_t blocksize = static_cast<size_t>(s.width) * s.height + (s.planes[3] >> 4);
  for (int r = 0; r < s.height; ++r)
    for (int c = 0; c < 8 * s.width; ++c) {
      int x = X + c, y = Y + r;
      if (x < 0 || y < 0 || x >= before.width || y >= before.height) continue;
      if (clip && !(x >= 8 * win.clipleftbyte && x < 8 * win.cliprightbyte && y >= win.cliptop && y < win.clipbottom))
        continue;
      uint8_t& d = before.at(x, y);
      for (int p = 0; p < 4; ++p) {
        if (!(planes >> p & 1)) continue;
        auto combine = [&](int bit) {
          int was = d >> p & 1;
          int now = o == op::andop ? (was & bit) : o == op::orop ? (was | bit) : bit;
          d = static_cast<uint8_t>((d & ~(1 << p)) | now << p);
        };
        if (o != op::orop && (s.planes[0] >> (4 + p) & 1)) combine(0);
        if (o != op::andop && (s.planes[1] >> (4 + p) & 1)) combine(1);
        for (int k = blocks - 1; k >= 0; --k)
          if (s.planes[k] >> p & 1) combine(s.data[k * blocksize + static_cast<size_t>(r) * s.width + c / 8] >> (7 - c % 8) & 1);
      }
    }
  return before;
}

class Ega : public ::testing::Test {
 protected:
  Ega() {
    pc::machineoptions options;
    options.mirrortext = false;
    machine = std::make_unique<pc::scopedmachine>(options);
    coretest::queuekey();  // an unexpected fatal error fails the test instead of waiting
    engine::memory::initmemory();
    ega::select();
    ega::initvideo();
  }
  ~Ega() override { driver::current = nullptr; }

  // A shape in a block of its own, with guard bytes after it.
  farptr makeshape(const egashape& s) {
    auto n = static_cast<uint32_t>(s.data.size());
    farptr block = engine::memory::reservebytes("TESTSHAPE", driver::shapeheader + n + guardsize);
    driver::shape h{s.width, s.height, s.hotx, s.hoty, s.posx, s.posy, {s.planes[0], s.planes[1], s.planes[2], s.planes[3]}};
    pc::write(block, &h, sizeof h);
    if (n) pc::write(block + driver::shapeheader, s.data.data(), n);
    guard(pc::huge(block, static_cast<int32_t>(driver::shapeheader + n)), guardsize);
    return block;
  }

  // A window in memory made current and scribbled, with guard bytes over the
  // rest of its block (the fillers and what follows the last plane).
  farptr makewindow(uint16_t w, uint16_t h, uint16_t planemask = 15) {
    farptr win = ega::windowdef(w, h, planemask);
    driver::window d = descriptor(win);
    uint32_t block = static_cast<uint32_t>(d.bytesperrow) * h, padded = block + d.filler;
    uint32_t size = engine::memory::blockbytes(farptr(d.segment, 0));
    int planes = __builtin_popcount(planemask & 15);
    for (int k = 0; k < planes; ++k) {
      uint32_t end = driver::shapeheader + k * padded + block;
      uint32_t next = k + 1 < planes ? driver::shapeheader + (k + 1) * padded : size;
      guard(pc::huge(farptr(d.segment, 0), static_cast<int32_t>(end)), next - end);
    }
    driver::shared::setwindow(win);
    scribble();
    return win;
  }

  void guard(farptr p, uint32_t n) {
    pc::fill(p, guardbyte, n);
    guards.push_back({p, n});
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

using testsupport::bundlebytes;
using entry = testsupport::shapeentry;

}  // namespace egatest
