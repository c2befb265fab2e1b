// Unpacking 64 KB packed files in place, against a memcpy of the 64 KB timed
// in the same run ("x_memcpy"), and the math routines the race calls most:
// length2d, polarangle and a vector rotation.
#include <benchmark/benchmark.h>

#include "bench/support/baseline.h"
#include "data/gen/packer.h"
#include "engine/fixmath.h"
#include "engine/packedfile.h"

namespace {

namespace fm = engine::fixmath;
using datagen::bytes;

// 64 KB that packs the way game data does: text-like lines with runs.
bytes sampledata() {
  bytes b;
  uint32_t seed = 1;
  while (b.size() < 65536) {
    // The fixed starting seed gives the same bytes on every run, so timings stay comparable; the
    // product wraps modulo 2^32.
    seed = seed * 1103515245 + 12345;
    const int kind = (seed >> 16) % 4;
    // About one round in four adds a run of 8 to 47 zeros, the others up to 12 letters.
    if (kind == 0) b.insert(b.end(), 8 + (seed >> 24) % 40, 0);
    else for (int i = 0; i < 12 && b.size() < 65536; ++i) b.push_back(static_cast<uint8_t>('a' + ((seed >> (i % 20)) % 26)));
  }
  // A run of zeros begun just below 65536 can overshoot by up to 46 bytes; this cuts them off.
  b.resize(65536);
  return b;
}

void unpackbench(benchmark::State& state, std::vector<datagen::packer::pass> passes) {
  const bytes file = datagen::packer::pack(sampledata(), passes);
  // The file's size is rounded up to whole 16-byte paragraphs, 40001 to 40016 for instance; as
  // room is 65600, also a multiple of 16, the file starts on a paragraph too.
  const uint32_t room = 65536 + 64, filebytes = static_cast<uint32_t>((file.size() + 15) & ~size_t{15});
  bytes area(room), copy(65536);
  benchsupport::against baseline("x_memcpy", benchsupport::memcpyof(copy.data(), area.data(), 65536));
  for (auto _ : state) {
    // Unpacking in place overwrites the packed bytes, so each iteration lays the file at the
    // area's end again; this copy is part of the time measured.
    std::copy(file.begin(), file.end(), area.begin() + (room - filebytes));
    benchmark::DoNotOptimize(engine::packedfile::unpack(area, room - filebytes, filebytes));
  }
  baseline.report(state);
  // Counts unpacked bytes, not the packed file's size.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 65536);
}

void BM_UnpackHuffman64K(benchmark::State& s) { unpackbench(s, {datagen::packer::pass::huffman}); }
void BM_UnpackRunLength64K(benchmark::State& s) { unpackbench(s, {datagen::packer::pass::runlengthsequences}); }
BENCHMARK(BM_UnpackHuffman64K);
BENCHMARK(BM_UnpackRunLength64K);

void BM_Length2d(benchmark::State& state) {
  int16_t a = 1, b = 7;
  for (auto _ : state) {
    benchmark::DoNotOptimize(fm::length2d(a, b));
    // New arguments each round, wrapping at 16 bits: 1, 8, 43 ... 27343, then 5646.
    a = static_cast<int16_t>(a * 5 + 3);
    b = static_cast<int16_t>(b * 3 + 11);
  }
}
BENCHMARK(BM_Length2d);

void BM_Polarangle(benchmark::State& state) {
  int16_t a = 1, b = 7;
  for (auto _ : state) {
    benchmark::DoNotOptimize(fm::polarangle(a, b));
    a = static_cast<int16_t>(a * 5 + 3);
    b = static_cast<int16_t>(b * 3 + 11);
  }
}
BENCHMARK(BM_Polarangle);

void BM_RotateVector(benchmark::State& state) {
  fm::matrix3 x, y, m;
  fm::rotationx(x, 37);
  fm::rotationy(y, 300);
  // Built once, so the loop times the rotation alone.
  fm::multiplymatrix(x, y, m);
  fm::vector3 v{1200, -340, 5000}, out;
  for (auto _ : state) {
    fm::rotatevector(v, m, out);
    benchmark::DoNotOptimize(out);
    v.x = static_cast<int16_t>(v.x + 7);
  }
}
BENCHMARK(BM_RotateVector);

}  // namespace
