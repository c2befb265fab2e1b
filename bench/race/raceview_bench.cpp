// One whole race-view frame (MCGA, the finest detail, both cars, the chase
// camera, on the sample track with the most pieces) against a memset of the
// frame's 64000 bytes measured in the same run; the 3D pipeline's primitives
// a second; and merging the 45 rectangles of a full dirty list.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/race/framebench.h"
#include "platform/machine.h"
#include "race/dirtyrects.h"
#include "tests/support/racedrawing.h"
#include "tests/support/shape3ditem.h"

namespace {

void RaceViewFrame(benchmark::State& state) {
  const pc::machineoptions options = framebench::gamemachine();
  pc::scopedmachine machine(options);
  const std::string track = framebench::largesttrack(options.gamedir);
  pc::farptr page;
  if (!framebench::prepareviewframe(track, page).empty()) {
    state.SkipWithError("no sample track");
    return;
  }
  const double memset = framebench::memsetframe();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) framebench::drawviewframe(page);
  const double frame =
      std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations());
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["memset ns"] = memset;
  state.counters["frame/memset"] = frame / memset;  // how many memsets of the frame one frame costs
  state.SetLabel(track + ", target 10000 frames/s");
}
BENCHMARK(RaceViewFrame)->Unit(benchmark::kMicrosecond);

void MemsetFrame(benchmark::State& state) {
  std::vector<uint8_t> frame(64000);
  uint8_t v = 0;
  for (auto _ : state) {
    std::memset(frame.data(), ++v, frame.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 64000);
}
BENCHMARK(MemsetFrame);

// A shape of small triangles spread over the view, added and drawn.
void PipelinePrimitives(benchmark::State& state) {
  pc::scopedmachine machine(framebench::gamemachine());
  engine::memory::initmemory();
  racedrawing::preparescreen();
  racedrawing::fullscreenview();
  testsupport::shapeitem s;
  for (int i = 0; i < 80; ++i) {
    const int16_t x = static_cast<int16_t>(-600 + 15 * i), y = static_cast<int16_t>(-300 + (i * 37) % 600);
    const uint8_t v = static_cast<uint8_t>(s.vertices.size());
    s.vertices.push_back({x, y, static_cast<int16_t>(i % 7 * 20)});
    s.vertices.push_back({static_cast<int16_t>(x + 40), y, 0});
    s.vertices.push_back({x, static_cast<int16_t>(y - 40), 0});
    s.primitives.push_back({3, {v, static_cast<uint8_t>(v + 1), static_cast<uint8_t>(v + 2)}, {static_cast<uint8_t>(20 + i % 40)},
                            engine::shapes3d::bothsides});
  }
  const auto r = testsupport::parsed(s);
  driver::current->drawhidden();
  race::pipeline::drawobject o{};
  o.shape = &r, o.z = 2000, o.radius = 2000;
  for (auto _ : state) {
    race::pipeline::setcamera(0, 0, 0, race::dirtyrects::fullscreen, false);
    for (int k = 0; k < 4; ++k) {
      o.x = static_cast<int16_t>(k * 40 - 60);
      race::pipeline::addshape(o);
    }
    race::pipeline::drawpolylist();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 4 * 80);
}
BENCHMARK(PipelinePrimitives);

// 45 rectangles of a frame's slots merged into one list.
void MergeRectangles(benchmark::State& state) {
  pc::machineoptions options;
  options.mirrortext = false;
  pc::scopedmachine machine(options);
  engine::memory::initmemory();
  mcga::select();
  mcga::initvideo();
  std::vector<race::dirtyrects::screenrect> rects;
  uint32_t seed = 7;
  auto next = [&](int range) { return static_cast<int16_t>((seed = seed * 1103515245u + 12345u) >> 16) % range; };
  for (int i = 0; i < race::dirtyrects::maxrects; ++i) {
    const int16_t x = next(280), y = next(170);
    rects.push_back({x, static_cast<int16_t>(x + 8 + next(40)), y, static_cast<int16_t>(y + 4 + next(30))});
  }
  for (auto _ : state) {
    race::dirtyrects::rectlist list;
    for (const auto& r : rects) race::dirtyrects::addrect(list, r);
    race::dirtyrects::sortrects(list);
    benchmark::DoNotOptimize(list.count);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * race::dirtyrects::maxrects);
}
BENCHMARK(MergeRectangles);

}  // namespace
