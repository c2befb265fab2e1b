// Benchmarks of a build of several pixels a byte (CGA, Tandy), registered by
// its benchmark program: full-screen work in the back buffer (clearing,
// polygons, raw blits at a whole byte and one pixel in, packed and keyed
// blits) and the page flip that copies it to the banked screen, each
// against a memset of the screen's bytes timed in the same run ("of_memset":
// the share of the memset's speed reached).
#pragma once

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "drivers/mcga/driver.h"
#include "drivers/mcga/shared.h"
#include "engine/memory.h"
#include "engine/polygon.h"
#include "platform/machine.h"

namespace benchsupport {

using pc::farptr;

struct multipixelbuild {
  const char* name;
  void (*select)();
  uint16_t banks;
};

inline int64_t screenbytes(const multipixelbuild& b) { return 8000 * b.banks; }

inline void memsetscreen(const multipixelbuild& b, int value) {
  for (uint16_t bank = 0; bank < b.banks; ++bank)
    std::memset(pc::at(farptr(0xB800, static_cast<uint16_t>(0x2000 * bank)), 8000), value, 8000);
}

struct screen {
  pc::scopedmachine machine;
  explicit screen(const multipixelbuild& b) {
    engine::memory::initmemory();
    b.select();
    driver::current->initvideo();
    driver::current->drawhidden();
  }
};

inline double memsetspeed(const multipixelbuild& b) {
  screen s(b);
  const int rounds = 4000;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) {
    memsetscreen(b, i);
    benchmark::ClobberMemory();
  }
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return rounds * static_cast<double>(screenbytes(b)) / took.count();
}

inline void report(benchmark::State& state, const multipixelbuild& b) {
  static const double speed = memsetspeed(b);  // one build a program
  state.SetBytesProcessed(state.iterations() * screenbytes(b));
  state.counters["of_memset"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * screenbytes(b) / speed, benchmark::Counter::kIsRate);
}

// A 320 by 200 picture: in the build's format for the raw and packed blits
// (width in bytes), one byte a pixel for the keyed one; 255 every seventh.
inline farptr picture(bool chunky, bool packed) {
  uint16_t width = chunky ? 320 : static_cast<uint16_t>(320 / driver::current->startup.pixelsperbyte);
  uint32_t n = static_cast<uint32_t>(width) * 200;
  std::vector<uint8_t> pixels(n);
  for (size_t i = 0; i < n; ++i) pixels[i] = static_cast<uint8_t>(chunky && (i / 7) % 5 == 0 ? 255 : (i / width) * 37 + i / 9);
  std::vector<uint8_t> data(16 + n + n / 64 + 16);
  driver::shape h{width, 200, 0, 0, 0, 0, {}};
  std::memcpy(data.data(), &h, 16);
  if (packed) n = static_cast<uint32_t>(driver::shared::packbytes(pixels.data(), n, data.data() + 16, n + n / 64 + 16));
  else std::memcpy(data.data() + 16, pixels.data(), n);
  farptr block = engine::memory::reservebytes("PICTURE", 16 + n);
  pc::write(block, data.data(), 16 + n);
  return block;
}

inline void registermultipixel(const multipixelbuild& b) {
  auto add = [&b](const char* what, void (*run)(benchmark::State&, const multipixelbuild&)) {
    return benchmark::RegisterBenchmark((std::string(b.name) + what).c_str(), [b, run](benchmark::State& s) { run(s, b); });
  };
  add("MemsetScreen", [](benchmark::State& state, const multipixelbuild& b) {
    screen s(b);
    int colour = 0;
    for (auto _ : state) {
      memsetscreen(b, ++colour);
      benchmark::ClobberMemory();
    }
    report(state, b);
  });
  add("ClearBackBuffer", [](benchmark::State& state, const multipixelbuild& b) {
    screen s(b);
    uint16_t colour = 0;
    for (auto _ : state) driver::current->clearwindow(colour += 0x5555);
    report(state, b);
  });
  add("FlipPage", [](benchmark::State& state, const multipixelbuild& b) {
    screen s(b);
    for (auto _ : state) driver::current->flippage();
    report(state, b);
  });
  add("PolygonsFullScreen", [](benchmark::State& state, const multipixelbuild& b) {
    screen s(b);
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
    report(state, b);
    state.counters["polygons"] = static_cast<double>(triangles.size());
  })->Arg(1)->Arg(8)->Arg(32);
  add("BlitRaw", [](benchmark::State& state, const multipixelbuild& b) {
    screen s(b);
    farptr p = picture(false, false);
    auto x = static_cast<int16_t>(state.range(0));
    for (auto _ : state) driver::current->putshapeclipxy(p, x, 0);
    report(state, b);
  })->Arg(0)->Arg(1);
  add("BlitPacked", [](benchmark::State& state, const multipixelbuild& b) {
    screen s(b);
    farptr p = picture(false, true);
    for (auto _ : state) driver::current->putpackedclipxy(p, 0, 0);
    report(state, b);
  });
  add("BlitKeyed", [](benchmark::State& state, const multipixelbuild& b) {
    screen s(b);
    farptr p = picture(true, false);
    for (auto _ : state) driver::current->putkeyedclipxy(p, 0, 0);
    report(state, b);
  });
}

}  // namespace benchsupport
