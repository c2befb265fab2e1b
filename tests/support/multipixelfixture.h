// For the tests of the builds of several pixels a byte (CGA, Tandy): a fresh
// machine with the memory manager and the build's driver started, a
// per-pixel model of its format that finds rows by the format's own rules
// (the screen's banks, a window's rows after its header) rather than by the
// driver's row tables, shapes and windows in emulated memory with guard
// bytes around them, and a game folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "drivers/mcga/driver.h"
#include "drivers/mcga/shared.h"
#include "engine/files.h"
#include "engine/keyboard.h"
#include "engine/memory.h"
#include "engine/resources.h"
#include "engine/shapefiles.h"
#include "engine/textentry.h"
#include "platform/cpu.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "tests/support/fatalerror.h"
#include "tests/support/pixelimage.h"
#include "tests/support/samplegame.h"

namespace multipixeltest {

using bytes = std::vector<uint8_t>;
using pc::farptr;

// Pixel values of a window, row by row.
using testsupport::image;

// The pixels where two images differ, as "x,y got/want" (at most 12).
inline std::string differences(const image& got, const image& want) {
  std::string text;
  int shown = 0;
  for (int y = 0; y < got.height && shown < 12; ++y)
    for (int x = 0; x < got.width && shown < 12; ++x)
      if (got.at(x, y) != want.at(x, y)) {
        text += std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(got.at(x, y)) + "/" +
                std::to_string(want.at(x, y)) + "  ";
        ++shown;
      }
  return text;
}

inline driver::window descriptor(farptr w) {
  driver::window d;
  pc::read(w, &d, sizeof d);
  return d;
}

enum class filler { solid, dither, stipple };

class drawing : public ::testing::Test {
 protected:
  // samples: the game folder is the generated sample folder (VORTAG_GAMEDIR).
  drawing(void (*select)(), uint16_t banks, bool samples = false) : banks(banks) {
    std::string pattern = (std::filesystem::temp_directory_path() / "vortagXXXXXX").string();
    folder = ::mkdtemp(pattern.data());
    pc::machineoptions options;
    options.mirrortext = false;
    options.gamedir = folder;
    if (samples) options.gamedir = testsupport::gamedir();
    machine = std::make_unique<pc::scopedmachine>(options);
    coretest::queuekey();  // an unexpected fatal error fails the test instead of waiting
    engine::memory::initmemory();
    select();
    driver::current->initvideo();
    pixels = driver::current->startup.pixelsperbyte;
    bits = static_cast<uint16_t>(8 / pixels);
  }
  ~drawing() override {
    driver::current = nullptr;
    machine.reset();
    std::filesystem::remove_all(folder);
  }

  // A file of the game folder.
  void put(const std::string& name, const bytes& contents) const {
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(contents.data()), static_cast<std::streamsize>(contents.size()));
  }

  const driver::window& now() const { return driver::current->currentwindow(); }
  bool onscreen() const { return now().segment == 0xB800; }
  int rows() const { return onscreen() ? 200 : pc::peek16(farptr(now().segment, 2)); }

  // Where row y of the current window starts, by the format's rules.
  uint16_t rowstart(int y) const {
    if (onscreen()) return static_cast<uint16_t>((y % banks) * 0x2000 + (y / banks) * (320 / pixels));
    return static_cast<uint16_t>(16 + y * now().bytesperrow);
  }
  int shiftof(int x) const { return 8 - bits * (x % pixels + 1); }
  uint8_t pixel(int x, int y) const {
    uint8_t b = pc::peek8(farptr(now().segment, static_cast<uint16_t>(rowstart(y) + x / pixels)));
    return static_cast<uint8_t>((b >> shiftof(x)) & ((1 << bits) - 1));
  }
  void setpixel(int x, int y, uint8_t v) {
    farptr at(now().segment, static_cast<uint16_t>(rowstart(y) + x / pixels));
    uint8_t mask = static_cast<uint8_t>(((1 << bits) - 1) << shiftof(x));
    pc::poke8(at, static_cast<uint8_t>((pc::peek8(at) & ~mask) | ((v << shiftof(x)) & mask)));
  }
  int width() const { return now().bytesperrow * pixels; }

  image capture() const {
    image img{width(), rows(), bytes(static_cast<size_t>(width()) * rows())};
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) img.at(x, y) = pixel(x, y);
    return img;
  }
  // Every pixel of the current window a value from its place, so that no
  // test colour repeats it over a row.
  void scribble() {
    for (int y = 0; y < rows(); ++y)
      for (int x = 0; x < width(); ++x) setpixel(x, y, static_cast<uint8_t>(x * 3 + y * 7 + x / 5));
  }

  // The value of a colour word's pixel at (x, y) when an area is filled: the
  // high byte on even rows, the low byte on odd rows.
  uint8_t areapixel(uint16_t colour, int x, int y) const {
    uint8_t b = static_cast<uint8_t>((y & 1) ? colour : colour >> 8);
    return static_cast<uint8_t>((b >> shiftof(x)) & ((1 << bits) - 1));
  }
  // Pixel x of row y of a patterned span: its pattern bit, from the row's
  // byte of the word (the low one on even rows) at the place of pixel x in
  // the 8 pixels that the destination byte's offset gives.
  bool patternbit(uint16_t pattern, int x, int y) const {
    uint8_t row = static_cast<uint8_t>((y & 1) ? pattern >> 8 : pattern);
    int offset = rowstart(y) + x / pixels;
    return row & (0x80 >> ((offset % (8 / pixels)) * pixels + x % pixels));
  }
  uint8_t bytepixel(uint8_t b, int x) const { return static_cast<uint8_t>((b >> shiftof(x)) & ((1 << bits) - 1)); }
  // A span filler against its model: the spans of rows first on, the
  // colour's pixel at each place (byrow: its high byte on even rows and its
  // low byte on odd ones, as area fills take it; else its low byte), where
  // the pattern bit chooses the second colour (dither) or whether to draw
  // (stipple); the pattern word is left as it was.
  void checkspans(filler kind, uint16_t colour, uint16_t pattern, uint8_t second, bool byrow,
                  const std::vector<int16_t>& left, const std::vector<int16_t>& right, int16_t first) {
    scribble();
    image want = capture();
    for (size_t r = 0; r < left.size(); ++r) {
      int y = first + static_cast<int>(r);
      for (int x = left[r]; x <= right[r]; ++x) {
        uint8_t own = byrow ? areapixel(colour, x, y) : bytepixel(static_cast<uint8_t>(colour), x);
        bool bit = patternbit(pattern, x, y);
        if (kind == filler::solid) want.at(x, y) = own;
        else if (kind == filler::dither) want.at(x, y) = bit ? bytepixel(second, x) : bytepixel(static_cast<uint8_t>(colour), x);
        else if (bit) want.at(x, y) = own;
      }
    }
    driver::pattern() = {pattern, second};
    auto rows = static_cast<int16_t>(left.size());
    const driver::entries& d = *driver::current;
    (kind == filler::solid ? d.solidspans : kind == filler::dither ? d.ditherspans : d.stipplespans)(
        left.data(), right.data(), first, rows, colour);
    EXPECT_EQ(driver::pattern().pattern, pattern);  // the fillers work on copies
    image got = capture();
    EXPECT_EQ(got, want) << differences(got, want);
  }

  // The text-entry field of one character "A" at (x, y), `width` pixels wide,
  // in the current font, the cursor under the "A": the screen while it waits
  // for a key (the cursor drawn) and after Enter ended it (the cursor erased).
  struct fieldscreens {
    image open, closed;
  };
  fieldscreens textfield(int16_t x, int16_t y, uint16_t width) {
    static drawing* self;
    static image shown;
    static bool seen;
    self = this;
    seen = false;
    engine::keyboard::keyreader before = engine::keyboard::getkeysource();
    engine::keyboard::setkeysource([]() -> engine::keyboard::keycode { return seen ? 13 : 0; });
    char buffer[2] = {'A', 0};
    engine::textentry::editfield(engine::textentry::keepinitialtext | engine::textentry::cursorathome, buffer, 0, 1,
                                 width, x, y, [] {
      if (!seen) shown = self->capture();
      seen = true;
      pc::idle();
    }, 0);
    engine::keyboard::setkeysource(before);
    return {shown, capture()};
  }

  // A shape's data bytes (width x height of them) in a bundle.
  static bytes shapedata(farptr bundle, const char* key) {
    farptr s = engine::resources::locateshape(bundle, key);
    bytes b(static_cast<size_t>(pc::peek16(s)) * pc::peek16(s + 2));
    pc::read(s + driver::shapeheader, b.data(), static_cast<uint32_t>(b.size()));
    return b;
  }

  // Bytes of the format from pixel values, rows of `columns` pixels.
  bytes packed(const bytes& values, int columns) const {
    int rowbytes = columns / pixels;
    bytes b(values.size() / pixels, 0);
    for (size_t i = 0; i < values.size(); ++i) {
      int x = static_cast<int>(i % columns), y = static_cast<int>(i / columns);
      b[static_cast<size_t>(y * rowbytes + x / pixels)] |= static_cast<uint8_t>((values[i] & ((1 << bits) - 1)) << shiftof(x));
    }
    return b;
  }

  // The raw blits by mode, placing and clipping.
  enum class placing { hot, xy, pos };
  enum class combine { andmode, copymode, ormode };
  static void rawblit(combine m, placing how, bool clip, farptr s, int16_t x, int16_t y) {
    using entry = void (*)(farptr, int16_t, int16_t);
    using posentry = void (*)(farptr);
    const driver::entries& d = *driver::current;
    const entry hot[3][2] = {{d.andshapehot, d.andshapecliphot}, {d.putshapehot, d.putshapecliphot}, {d.orshapehot, d.orshapecliphot}};
    const entry xy[3][2] = {{d.andshapexy, d.andshapeclipxy}, {d.putshapexy, d.putshapeclipxy}, {d.orshapexy, d.orshapeclipxy}};
    const posentry pos[3][2] = {{d.andshapepos, d.andshapeclippos}, {d.putshapepos, d.putshapeclippos}, {d.orshapepos, d.orshapeclippos}};
    int i = static_cast<int>(m), c = clip ? 1 : 0;
    if (how == placing::hot) hot[i][c](s, x, y);
    else if (how == placing::xy) xy[i][c](s, x, y);
    else pos[i][c](s);
  }
  // A raw blit as pixels: the shape's pixel values (`columns` a row) put at
  // (X, Y), each combined with the pixel under it; a clipped one only where
  // the pixel's byte column and row lie in the current clip rectangle, and
  // (unless lonecarry) nothing when its whole bytes all lie left of it.
  void rawmodel(image& want, const bytes& values, int columns, combine m, int X, int Y, bool clip, bool lonecarry) const {
    const driver::window& c = now();
    int column = X >> (pixels == 4 ? 2 : 1), rowsof = static_cast<int>(values.size()) / columns;
    if (clip && !lonecarry && column + columns / pixels <= c.clipleftbyte) return;
    for (int j = 0; j < rowsof; ++j)
      for (int i = 0; i < columns; ++i) {
        int x = X + i, y = Y + j, bytecolumn = x >> (pixels == 4 ? 2 : 1);
        if (clip && (y < c.cliptop || y >= c.clipbottom || bytecolumn < c.clipleftbyte || bytecolumn >= c.cliprightbyte))
          continue;
        if (!clip && (x < 0 || x >= width() || y < 0 || y >= rows())) continue;
        uint8_t v = values[static_cast<size_t>(j * columns + i)];
        uint8_t& d = want.at(x, y);
        d = m == combine::andmode ? static_cast<uint8_t>(d & v) : m == combine::ormode ? static_cast<uint8_t>(d | v) : v;
      }
  }

  // A shape in a block of its own, guard bytes after it.
  farptr makeshape(uint16_t w, uint16_t h, const bytes& data, int16_t hotx = 0, int16_t hoty = 0, int16_t posx = 0,
                   int16_t posy = 0) {
    uint32_t n = static_cast<uint32_t>(w) * h;
    farptr block = engine::memory::reservebytes("TESTSHAPE", driver::shapeheader + n + guardsize);
    driver::shape s{w, h, hotx, hoty, posx, posy, {}};
    pc::write(block, &s, sizeof s);
    if (n) pc::write(block + driver::shapeheader, data.data(), n);
    guard(pc::huge(block, static_cast<int32_t>(driver::shapeheader + n)));
    return block;
  }
  // A window of w by h pixels made current and scribbled, guard bytes over
  // the rest of its block.
  farptr makewindow(uint16_t w, uint16_t h) {
    farptr win = driver::current->windowdef(w, h, 15);
    driver::window d = descriptor(win);
    uint32_t used = driver::shapeheader + static_cast<uint32_t>(d.bytesperrow) * h;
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

  // The main shape file of the sample folder in the build's own form must be
  // what the build makes of its 256-colour form, and the pointer's windows
  // hold its picture and a mask of 0 where it is drawn, all ones elsewhere.
  void expectsampleshapes(const char* ownextension) {
    farptr own = engine::shapefiles::loadshapefile("zrmain");
    EXPECT_NE(engine::files::findfirstfile((std::string("zrmain") + ownextension).c_str()), nullptr);
    farptr converted = engine::shapefiles::loadshapefile("zrmain.PVS");
    for (const char* key : {"smou", "mmou", "flag"}) {
      farptr a = engine::resources::locateshape(own, key), b = engine::resources::locateshape(converted, key);
      uint32_t n = 12 + static_cast<uint32_t>(pc::peek16(a)) * pc::peek16(a + 2);
      bytes mine(n), theirs(n);
      pc::read(a, mine.data(), 12);
      pc::read(a + 16, mine.data() + 12, n - 12);
      pc::read(b, theirs.data(), 12);
      pc::read(b + 16, theirs.data() + 12, n - 12);
      EXPECT_EQ(mine, theirs) << key;
    }
  }
  void expectpointerwindows() {
    farptr windows[3];
    driver::current->loadmousecursors(windows);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(descriptor(windows[i]).width, i < 2 ? 16 : 16 + pixels) << i;
    EXPECT_TRUE(onscreen());
    driver::current->setwindow(windows[0]);
    image picture = capture();
    driver::current->setwindow(windows[1]);
    image mask = capture();
    driver::current->drawvisible();
    int covered = 0;
    auto full = static_cast<uint8_t>((1 << bits) - 1);
    for (size_t i = 0; i < mask.pixels.size(); ++i) {
      EXPECT_TRUE(mask.pixels[i] == 0 || mask.pixels[i] == full) << i;
      if (mask.pixels[i] == full) {
        EXPECT_EQ(picture.pixels[i], 0) << i;
      }
      covered += mask.pixels[i] == 0;
    }
    EXPECT_GT(covered, 40);
  }

  static constexpr uint8_t guardbyte = 0xA5;
  static constexpr uint32_t guardsize = 16;
  struct guarded {
    farptr at;
    uint32_t size;
  };
  std::vector<guarded> guards;
  std::filesystem::path folder;
  std::unique_ptr<pc::scopedmachine> machine;
  uint16_t banks, pixels = 1, bits = 8;
};

}  // namespace multipixeltest
