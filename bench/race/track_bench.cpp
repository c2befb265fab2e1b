// The path analysis on the largest sample track, and ground queries spread
// over a track.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/memory.h"
#include "frontend/gamesetup.h"
#include "platform/machine.h"
#include "race/ground.h"
#include "race/tables.h"
#include "race/trackpath.h"

namespace {

// The machine is the first member, so it stands before the constructor body sets up memory and the
// track tables, and goes last.
struct setup {
  pc::scopedmachine machine;
  pc::farptr track;
  std::vector<uint8_t> largest;
  setup() {
    engine::memory::initmemory();
    race::tables::reservetrakdata();
    track = race::tables::table(offsetof(frontend::trakdata::layout, tiles));
    // Below zero, so that even a path of length 0 is taken; on a tie the first file found stays.
    int16_t best = -1;
    for (const auto& entry : std::filesystem::directory_iterator(VORTAG_GAMEDIR)) {
      if (entry.path().extension() != ".trk") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::vector<uint8_t> block(std::istreambuf_iterator<char>(in), {});
      // load() writes as many bytes as the file holds, so only a block of the exact size may go
      // into the table.
      if (block.size() != sizeof(frontend::gamesetup::trackblock)) continue;
      load(block);
      if (race::trackpath::buildtrackpath() == 0 && race::trackpath::summary().length > best) {
        best = race::trackpath::summary().length;
        largest = block;
      }
    }
    // The table still holds the last file tried, not the longest path's.
    load(largest);
  }
  void load(const std::vector<uint8_t>& block) { pc::write(track, block.data(), static_cast<uint32_t>(block.size())); }
};

// Built on the first call, before the caller's timed loop, then shared by both benchmarks.
setup& instance() {
  static setup s;
  return s;
}

void BM_buildtrackpath(benchmark::State& state) {
  setup& s = instance();
  if (s.largest.empty()) return state.SkipWithError("no sample track");
  for (auto _ : state) {
    // Written afresh each pass, so that nothing the analysis may change in the block carries over;
    // the copy is timed too.
    s.load(s.largest);
    benchmark::DoNotOptimize(race::trackpath::buildtrackpath());
  }
  state.counters["entries"] = race::trackpath::summary().length;
}
BENCHMARK(BM_buildtrackpath);

// A million queries on a grid of points over the whole track.
void BM_groundquery_million(benchmark::State& state) {
  instance();
  for (auto _ : state) {
    int32_t sum = 0;
    for (int i = 0; i < 1000000; ++i) {
      // The remainders keep x and z below 30720, within int16_t: i = 1000 gives x 6280, height
      // 300, z 29560.
      engine::fixmath::vector3 p{static_cast<int16_t>((i * 37) % 30720), static_cast<int16_t>(i % 700),
                                 static_cast<int16_t>((i * 91) % 30720)};
      sum += race::ground::groundquery(p, p).surface;
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_groundquery_million)->Unit(benchmark::kMillisecond);

}  // namespace
