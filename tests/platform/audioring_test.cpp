// The ring to the sound device, with the device's clock running apart from
// the game's: the sound is neither late nor broken off.
#include "platform/audioring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <vector>

namespace {

using pc::audioring;

constexpr size_t callback = 512;  // samples the device asks for at a time
constexpr size_t chunk = 256;     // samples the mixer hands on at a time

struct ringcase {
  const char* what;
  double gamespeed;      // game samples made per device sample
  double leadseconds;    // made before the device's first call
  double stallat = 0;    // the game makes nothing from here ...
  double stallseconds = 0;  // ... for so long, then catches up at once
};

void PrintTo(const ringcase& c, std::ostream* os) { *os << c.what; }

struct heard {
  size_t mostwaiting = 0;  // after the first second
  size_t brokenoff = 0;    // calls that ran out of sound after the first second
};

heard play(const ringcase& c, double seconds) {
  auto ring = std::make_unique<audioring>();
  const std::vector<int16_t> sound(chunk, 1000);
  std::vector<int16_t> out(callback);
  heard h;
  double made = 0;
  for (size_t played = 0; played < seconds * pc::audiorate; played += callback) {
    const double now = static_cast<double>(played) / pc::audiorate;
    const bool stalled = now >= c.stallat && now < c.stallat + c.stallseconds;
    const double due = (c.leadseconds * pc::audiorate + static_cast<double>(played)) * c.gamespeed;
    while (!stalled && made + chunk <= due) {
      ring->put(sound.data(), chunk);
      made += chunk;
    }
    // The first second, and a stall with the second after it, are not judged.
    const bool settled = now >= 1.0 && !(now >= c.stallat && now < c.stallat + c.stallseconds + 1.0);
    if (settled) h.mostwaiting = std::max(h.mostwaiting, ring->waiting());
    ring->take(out.data(), out.size());
    if (settled && std::count(out.begin(), out.end(), 0) > 0) ++h.brokenoff;
  }
  return h;
}

class ringcases : public ::testing::TestWithParam<ringcase> {};

TEST_P(ringcases, TheDeviceHearsTheSoundSoonAndWhole) {
  const ringcase& c = GetParam();
  const heard h = play(c, 120);
  EXPECT_LE(h.mostwaiting, 2 * audioring::cushion + callback + chunk) << c.what;
  EXPECT_EQ(h.brokenoff, 0u) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Clocks, ringcases,
    ::testing::Values(ringcase{"both clocks alike", 1.0, 0},
                      ringcase{"a device a thousandth slower than the game", 1.001, 0},
                      ringcase{"a device a thousandth faster than the game", 0.999, 0},
                      ringcase{"a device that starts half a second late", 1.0, 0.5},
                      ringcase{"a game that stalls a fifth of a second, then catches up", 1.0, 0, 5.0, 0.2}));

}  // namespace
