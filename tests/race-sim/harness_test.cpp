// The sample game's car and ground surfaces on the DEFAULT track:
// a replay of our own simulated straight through and after seeks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "platform/machine.h"
#include "tests/race-sim/harness.h"

namespace {

// Gives each test a temporary game folder of its own and a machine running on it, with the track
// kept in memory for building replays. VORTAG_GAMEDIR must name the sample game folder before the
// tests run.
class Harness : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "vortag-harness-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so the pattern has to be a modifiable string.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    const std::filesystem::path game = std::getenv("VORTAG_GAMEDIR");
    for (const char* name : {"game.res", "carcoun.res"})
      std::filesystem::copy_file(game / name, folder / name);
    std::ifstream in(game / "DEFAULT.trk", std::ios::binary);
    track.assign(std::istreambuf_iterator<char>(in), {});
    ASSERT_EQ(track.size(), race::replayfile::trackbytes);
    pc::machineoptions options;
    options.gamedir = folder;
    options.mirrortext = false;
    machine = std::make_unique<pc::scopedmachine>(options);
  }
  void TearDown() override {
    // The machine uses the folder as its game directory, so it is shut down before the folder is
    // deleted.
    machine.reset();
    std::filesystem::remove_all(folder);
  }
  // A replay of n ticks at a rate, alone on the track.
  void writereplay(uint16_t n, uint8_t rate) {
    std::vector<uint8_t> image(race::replayfile::logoffset + n, 0);
    std::memcpy(image.data(), "COUN", 4);
    image[5] = 1;
    image[7] = 255;
    image[22] = rate;
    // The tick count is stored low byte first: 1400 ticks become 0x78, 0x05.
    image[24] = static_cast<uint8_t>(n), image[25] = static_cast<uint8_t>(n >> 8);
    std::copy(track.begin(), track.end(), image.begin() + race::replayfile::headerbytes);
    // The input bytes follow two periods, so the drive varies but is repeatable: tick 0 gives 1 |
    // 4 | 8 = 13, tick 90 gives 1 | 4 = 5, and tick 20 gives 1.
    for (uint16_t t = 0; t < n; ++t)
      image[race::replayfile::logoffset + t] = static_cast<uint8_t>(1 | (t % 90 < 12 ? 4 : 0) | (t % 150 < 6 ? 8 : 0));
    std::ofstream out(folder / "test.rpl", std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  }
  std::filesystem::path folder;
  std::vector<uint8_t> track;
  std::unique_ptr<pc::scopedmachine> machine;
};

TEST_F(Harness, SampleRaceIsTheSameAfterEverySeek) {
  for (uint8_t rate : {20, 10}) {
    auto n = static_cast<uint16_t>(70 * rate);
    writereplay(n, rate);
    ASSERT_EQ(raceharness::prepare("test"), "");
    // Taken before the run, because the car reference below shows the live state after it.
    int32_t startx = race::simulation::state().player.x, startz = race::simulation::state().player.z;
    std::vector<uint32_t> first = raceharness::run();
    ASSERT_EQ(first.size(), n);
    const race::carstate& car = race::simulation::state().player;
    EXPECT_TRUE(car.x != startx || car.z != startz) << "the car drove";
    for (uint16_t t : {uint16_t(0), uint16_t(3), uint16_t(30 * rate), uint16_t(45 * rate), uint16_t(n - 1)}) {
      race::simulation::seekreplay(t);
      // The start of the rerun is read from the state rather than assumed. Standing at tick 600 of
      // 1400, it must yield 800 values, the first of them compared with first[600].
      size_t from = race::simulation::state().stats.tick;
      std::vector<uint32_t> again = raceharness::run();
      ASSERT_EQ(from + again.size(), first.size());
      for (size_t i = 0; i < again.size(); ++i)
        ASSERT_EQ(again[i], first[from + i]) << "rate " << int(rate) << ", seek " << t << ", tick " << from + i + 1;
    }
  }
}

TEST_F(Harness, AMalformedReplayIsNeverSimulated) {
  // The file is well formed apart from its rate of 15, so the message can come from the rate check
  // alone; an empty string would mean success.
  writereplay(10, 15);
  EXPECT_EQ(raceharness::prepare("test"), "REPLAY FILE TICK RATE IS NOT 10 OR 20");
}

}  // namespace
