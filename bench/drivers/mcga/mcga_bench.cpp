// Filling the screen with polygons through the rasterizer, against a plain
// memset of the same 64000 bytes, and blitting a full-screen picture raw,
// packed and keyed.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "drivers/mcga/mcga.h"
#include "drivers/mcga/shared.h"
#include "engine/memory.h"
#include "engine/polygon.h"
#include "platform/machine.h"

namespace {

using pc::farptr;

struct screen {
  pc::scopedmachine machine;
  screen() {
    engine::memory::initmemory();
    mcga::select();
    mcga::initvideo();
  }
};

void MemsetFullScreen(benchmark::State& state) {
  screen s;
  uint8_t colour = 0;
  for (auto _ : state) {
    std::memset(pc::at(farptr(mcga::screensegment, 0), mcga::screenbytes), ++colour, mcga::screenbytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * mcga::screenbytes);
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
  for (auto _ : state) {
    ++colour;
    for (const auto& t : triangles) engine::polygon::solidpolygon(colour, 3, t.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * mcga::screenbytes);
  state.counters["polygons"] = static_cast<double>(triangles.size());
}
BENCHMARK(PolygonsFullScreen)->Arg(1)->Arg(8)->Arg(32);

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

void BlitRaw(benchmark::State& state) {
  screen s;
  farptr p = picture(false);
  for (auto _ : state) mcga::putshapeclipxy(p, 0, 0);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * mcga::screenbytes);
}
BENCHMARK(BlitRaw);

void BlitPacked(benchmark::State& state) {
  screen s;
  farptr p = picture(true);
  for (auto _ : state) mcga::putpackedclipxy(p, 0, 0);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * mcga::screenbytes);
}
BENCHMARK(BlitPacked);

void BlitKeyed(benchmark::State& state) {
  screen s;
  farptr p = picture(false);
  for (auto _ : state) mcga::putkeyedclipxy(p, 0, 0);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * mcga::screenbytes);
}
BENCHMARK(BlitKeyed);

}  // namespace
