// The memory manager's busiest path: a file block reserved, released into the
// cache and recalled again, as every reload of a cached file does.
#include <benchmark/benchmark.h>

#include "engine/memory.h"
#include "platform/machine.h"

namespace {

using namespace engine::memory;

void setup(int blocks) {
  initmemory();
  for (int i = 0; i < blocks; ++i) reservememory("resident", 64);
}

// One block of the given size in paragraphs, over 20 resident blocks below it.
void ReserveReleaseRecall(benchmark::State& state) {
  pc::scopedmachine machine;
  setup(20);
  const auto paragraphs = static_cast<uint16_t>(state.range(0));
  for (auto _ : state) {
    const pc::farptr block = reservememory("track.trk", paragraphs);
    releasememory(block);
    benchmark::DoNotOptimize(recallmemory("track"));
    freememory(block);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * paragraphs * 16 * 2);
}
BENCHMARK(ReserveReleaseRecall)->Arg(1)->Arg(0x100)->Arg(0x1000);

// A name missing from a cache of 40 blocks: the search walks every name.
void RecallThroughAFullCache(benchmark::State& state) {
  pc::scopedmachine machine;
  setup(0);
  char name[] = "filexx.res";
  for (int i = 0; i < 40; ++i) {
    name[4] = static_cast<char>('a' + i / 26);
    name[5] = static_cast<char>('a' + i % 26);
    releasememory(reservememory(name, 4));
  }
  for (auto _ : state) benchmark::DoNotOptimize(recallmemory("missing"));
}
BENCHMARK(RecallThroughAFullCache);

}  // namespace
