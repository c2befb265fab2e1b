// The physical limits the benchmarks measure themselves against, timed in
// the same run: a memset or memcpy of the same bytes, or a plain program. A
// benchmark reports its own time over the baseline's as a counter named
// after the baseline ("x_memset": 1 would be as fast as the plain store).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <utility>

namespace benchsupport {

// Seconds on a clock: the processor time the benchmarks count by default, or
// the wall time of the benchmarks that use real time.
inline double clockseconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Seconds one call of f takes: the median of five batches of at least
// `batchseconds`, so that one slow batch on a busy machine does not move it.
inline double secondsper(const std::function<void()>& f, clockid_t clock, double batchseconds) {
  auto batch = [&](int64_t calls) {
    const double start = clockseconds(clock);
    for (int64_t i = 0; i < calls; ++i) f();
    return clockseconds(clock) - start;
  };
  int64_t calls = 1;
  while (batch(calls) < batchseconds) calls *= 2;
  std::array<double, 5> times{};
  for (double& t : times) t = batch(calls) / static_cast<double>(calls);
  std::nth_element(times.begin(), times.begin() + 2, times.end());
  return times[2];
}

// A benchmark's time against a baseline's: the baseline is timed just before
// the benchmark's loop and just after it, so that a machine whose speed
// drifts meanwhile moves both alike.
//
//   benchsupport::against memset("x_memset", [&] { std::memset(to, 1, n); });
//   for (auto _ : state) ...
//   memset.report(state);
class against {
 public:
  against(const char* name, std::function<void()> baseline, clockid_t clock = CLOCK_PROCESS_CPUTIME_ID,
          double batchseconds = 0.002)
      : name(name), baseline(std::move(baseline)), clock(clock), batchseconds(batchseconds) {
    before = secondsper(this->baseline, clock, batchseconds);
    start = clockseconds(clock);
  }

  void report(benchmark::State& state) const {
    const double took = clockseconds(clock) - start;
    const double after = secondsper(baseline, clock, batchseconds);
    const double iterations = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters[name] = took / iterations / ((before + after) / 2);
    state.counters[std::string(name) + "_us"] = (before + after) / 2 * 1e6;
  }

 private:
  const char* name;
  std::function<void()> baseline;
  clockid_t clock;
  double batchseconds;
  double before = 0, start = 0;
};

// The two baselines of drawing and unpacking: a store and a copy of n bytes.
inline std::function<void()> memsetof(uint8_t* to, size_t n) {
  return [to, n, value = 0]() mutable {
    std::memset(to, ++value, n);
    benchmark::ClobberMemory();
  };
}

inline std::function<void()> memcpyof(uint8_t* to, const uint8_t* from, size_t n) {
  return [to, from, n] {
    std::memcpy(to, from, n);
    benchmark::ClobberMemory();
  };
}

}  // namespace benchsupport
