// The MCGA build's full-screen work against the physical limits of the same
// 64000 bytes, timed in the same run: polygons through the rasterizer and
// clearing against a memset of the screen ("x_memset"), full-screen blits raw,
// packed and keyed against a memcpy to the screen ("x_memcpy").
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <vector>

#include "bench/support/baseline.h"
#include "drivers/mcga/mcga.h"
#include "drivers/mcga/shared.h"
#include "engine/memory.h"
#include "engine/polygon.h"
#include "platform/machine.h"

namespace {

using pc::farptr;

uint8_t* screenbytes() { return pc::at(farptr(mcga::screensegment, 0), mcga::screenbytes); }

struct screen {
  pc::scopedmachine machine;
  screen() {
    engine::memory::initmemory();
    mcga::select();
    mcga::initvideo();
  }
};

benchsupport::against memsetscreen() {
  return {"x_memset", benchsupport::memsetof(screenbytes(), mcga::screenbytes)};
}

// The copy's source is a picture's bytes in memory, as a blit's are.
benchsupport::against memcpyscreen(farptr picture) {
  return {"x_memcpy", benchsupport::memcpyof(screenbytes(), pc::at(picture, mcga::screenbytes), mcga::screenbytes)};
}

void screenfuls(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * mcga::screenbytes);
}

void MemsetFullScreen(benchmark::State& state) {
  screen s;
  uint8_t colour = 0;
  auto baseline = memsetscreen();
  for (auto _ : state) {
    std::memset(screenbytes(), ++colour, mcga::screenbytes);
    benchmark::ClobberMemory();
  }
  baseline.report(state);
  screenfuls(state);
}
BENCHMARK(MemsetFullScreen);

// The screen as a grid of triangles, range(0) on a side.
void PolygonsFullScreen(benchmark::State& state) {
  screen s;
  int cells = static_cast<int>(state.range(0));
  std::vector<std::array<engine::polygon::point, 3>> triangles;
  for (int row = 0; row < cells; ++row)
    for (int col = 0; col < cells; ++col) {
      int16_t x0 = static_cast<int16_t>(320 * col / cells), x1 = static_cast<int16_t>(320 * (col + 1) / cells - 1);
      int16_t y0 = static_cast<int16_t>(200 * row / cells), y1 = static_cast<int16_t>(200 * (row + 1) / cells - 1);
      triangles.push_back({{{x0, y0}, {x1, y0}, {x1, y1}}});
      triangles.push_back({{{x0, y0}, {x1, y1}, {x0, y1}}});
    }
  uint16_t colour = 0;
  auto baseline = memsetscreen();
  for (auto _ : state) {
    ++colour;
    for (const auto& t : triangles) engine::polygon::solidpolygon(colour, 3, t.data());
  }
  baseline.report(state);
  screenfuls(state);
  state.counters["polygons"] = static_cast<double>(triangles.size());
}
BENCHMARK(PolygonsFullScreen)->Arg(1)->Arg(8)->Arg(32);

// range(0) is the colour word: two equal bytes (every clear of the game) or
// two different ones, laid on the screen in turn.
void ClearScreen(benchmark::State& state) {
  screen s;
  auto colour = static_cast<uint16_t>(state.range(0));
  auto baseline = memsetscreen();
  for (auto _ : state) {
    mcga::clearscreen(colour);
    benchmark::ClobberMemory();
  }
  baseline.report(state);
  screenfuls(state);
}
BENCHMARK(ClearScreen)->Arg(0x0707)->Arg(0x0708);

farptr picture(bool packed) {
  std::vector<uint8_t> pixels(64000);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i / 7) % 5 == 0 ? 255 : (i / 320) % 64);
  std::vector<uint8_t> data(16 + 70000);
  driver::shape h{320, 200, 0, 0, 0, 0, {}};
  std::memcpy(data.data(), &h, 16);
  uint32_t n = 64000;
  if (packed) n = static_cast<uint32_t>(driver::shared::packbytes(pixels.data(), 64000, data.data() + 16, 70000));
  else std::memcpy(data.data() + 16, pixels.data(), 64000);
  farptr block = engine::memory::reservebytes("PICTURE", 16 + n);
  pc::write(block, data.data(), 16 + n);
  return block;
}

template <void (*blit)(farptr, int16_t, int16_t)>
void blitbench(benchmark::State& state, bool packed) {
  screen s;
  farptr p = picture(packed);
  auto baseline = memcpyscreen(p + driver::shapeheader);
  for (auto _ : state) blit(p, 0, 0);
  baseline.report(state);
  screenfuls(state);
}

void BlitRaw(benchmark::State& state) { blitbench<mcga::putshapeclipxy>(state, false); }
void BlitPacked(benchmark::State& state) { blitbench<mcga::putpackedclipxy>(state, true); }
void BlitKeyed(benchmark::State& state) { blitbench<mcga::putkeyedclipxy>(state, false); }
BENCHMARK(BlitRaw);
BENCHMARK(BlitPacked);
BENCHMARK(BlitKeyed);

// Keyed through a colour translation that is not the identity, as a car in
// its player's colours is drawn.
void BlitKeyedTranslated(benchmark::State& state) {
  screen s;
  farptr p = picture(false);
  uint8_t table[256];
  for (int v = 0; v < 256; ++v) table[v] = static_cast<uint8_t>(v == 255 ? 255 : (v * 7 + 3) % 255);
  farptr t = engine::memory::reservebytes("TRANSLATION", sizeof table);
  pc::write(t, table, sizeof table);
  mcga::settranslation(t);
  auto baseline = memcpyscreen(p + driver::shapeheader);
  for (auto _ : state) mcga::putkeyedclipxy(p, 0, 0);
  baseline.report(state);
  screenfuls(state);
}
BENCHMARK(BlitKeyedTranslated);

}  // namespace
