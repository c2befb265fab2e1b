// The EGA screen filled with polygons through the rasterizer and with
// full-screen blits on the hidden page, each against a memset of the four
// planes' 32000 bytes timed in the same run ("of_memset" counter: the share of
// the memset's speed reached; the hardware writes a byte of every plane at
// once, so 1 would be a driver as fast as storing the planes directly).
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstring>
#include <vector>

#include "drivers/ega/ega.h"
#include "engine/memory.h"
#include "engine/polygon.h"
#include "platform/ega.h"
#include "platform/machine.h"

namespace {

using pc::farptr;

constexpr int64_t planebytes = 4 * 8000;

struct screen {
  pc::scopedmachine machine;
  screen() {
    engine::memory::initmemory();
    ega::select();
    ega::initvideo();
    ega::drawhidden();
  }
};

// Bytes a second of a memset of the four planes of a page.
double memsetspeed() {
  static const double speed = [] {
    pc::egaadapter& vga = pc::ega();
    const int rounds = 2000;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
      for (auto& plane : vga.plane) std::memset(plane.data() + 0x2000, i, 8000);
      benchmark::ClobberMemory();
    }
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return rounds * static_cast<double>(planebytes) / took.count();
  }();
  return speed;
}

void report(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * planebytes);
  state.counters["of_memset"] = benchmark::Counter(static_cast<double>(state.iterations()) * planebytes / memsetspeed(),
                                                benchmark::Counter::kIsRate);
}

void MemsetFourPlanes(benchmark::State& state) {
  screen s;
  int colour = 0;
  for (auto _ : state) {
    ++colour;
    for (auto& plane : pc::ega().plane) std::memset(plane.data() + 0x2000, colour, 8000);
    benchmark::ClobberMemory();
  }
  report(state);
}
BENCHMARK(MemsetFourPlanes);

// The screen as a grid of triangles, range(0) on a side.
void PolygonsFullScreen(benchmark::State& state) {
  screen s;
  int cells = static_cast<int>(state.range(0));
  std::vector<std::array<engine::polygon::point, 3>> triangles;
  for (int row = 0; row < cells; ++row)
    for (int col = 0; col < cells; ++col) {
      auto x0 = static_cast<int16_t>(320 * col / cells), x1 = static_cast<int16_t>(320 * (col + 1) / cells - 1);
      auto y0 = static_cast<int16_t>(200 * row / cells), y1 = static_cast<int16_t>(200 * (row + 1) / cells - 1);
      triangles.push_back({{{x0, y0}, {x1, y0}, {x1, y1}}});
      triangles.push_back({{{x0, y0}, {x1, y1}, {x0, y1}}});
    }
  uint16_t colour = 0;
  for (auto _ : state) {
    colour = static_cast<uint16_t>(colour + 0x1111);
    for (const auto& t : triangles) engine::polygon::solidpolygon(colour, 3, t.data());
  }
  report(state);
  state.counters["polygons"] = static_cast<double>(triangles.size());
}
BENCHMARK(PolygonsFullScreen)->Arg(1)->Arg(8)->Arg(32);

// A full-screen picture: four planes of 40 x 200 bytes, raw or packed.
farptr fourplanes(bool packed) {
  std::vector<uint8_t> data(16 + 4 * 8000);
  driver::shape h{40, 200, 0, 0, 0, 0, {1, 2, 4, 8}};
  std::memcpy(data.data(), &h, 16);
  for (size_t i = 16; i < data.size(); ++i) data[i] = static_cast<uint8_t>((i / 9) % 7 == 0 ? i * 13 : i / 333);
  farptr block = engine::memory::reservebytes("PICTURE", static_cast<uint32_t>(data.size()));
  pc::write(block, data.data(), static_cast<uint32_t>(data.size()));
  if (!packed) return block;
  std::vector<uint8_t> out(16);
  std::memcpy(out.data(), &h, 16);
  for (int k = 0; k < 4; ++k) {
    std::vector<uint8_t> stream(9000);
    int32_t n = ega::packblock(pc::linear(block) + 16 + 8000u * k, 8000, stream.data(), 9000);
    out.insert(out.end(), stream.begin(), stream.begin() + n);
  }
  farptr p = engine::memory::reservebytes("PACKED", static_cast<uint32_t>(out.size()));
  pc::write(p, out.data(), static_cast<uint32_t>(out.size()));
  return p;
}

void BlitRaw(benchmark::State& state) {
  screen s;
  farptr p = fourplanes(false);
  auto x = static_cast<int16_t>(state.range(0));
  for (auto _ : state) ega::putshapeclipxy(p, x, 0);
  report(state);
}
BENCHMARK(BlitRaw)->Arg(0)->Arg(3);

void BlitPacked(benchmark::State& state) {
  screen s;
  farptr p = fourplanes(true);
  for (auto _ : state) ega::putpackedclipxy(p, 0, 0);
  report(state);
}
BENCHMARK(BlitPacked);

void BlitKeyed(benchmark::State& state) {
  screen s;
  std::vector<uint8_t> data(16 + 64000);
  driver::shape h{320, 200, 0, 0, 0, 0, {}};
  std::memcpy(data.data(), &h, 16);
  for (size_t i = 16; i < data.size(); ++i) data[i] = static_cast<uint8_t>((i / 7) % 5 == 0 ? 255 : i % 64);
  farptr p = engine::memory::reservebytes("PICTURE", static_cast<uint32_t>(data.size()));
  pc::write(p, data.data(), static_cast<uint32_t>(data.size()));
  for (auto _ : state) ega::putkeyedclipxy(p, 0, 0);
  report(state);
}
BENCHMARK(BlitKeyed);

}  // namespace
