// The sample game's cars, ground surfaces and opponents on the DEFAULT track:
// replays of our own simulated straight through and after seeks, and the
// game folder's demo replay raced to the finish.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "frontend/gamesetup.h"
#include "platform/machine.h"
#include "race/collisions.h"
#include "race/replayfile.h"
#include "race/simulation.h"
#include "tests/race/harness.h"
#include "tests/support/samplegame.h"

namespace {

// Each test gets a temporary game folder and a machine of its own, so the replays it writes stay
// out of the sample folder.
class Harness : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "vortag-harness-XXXXXX").string();
    // mkdtemp writes the unique name over the X's in place, so pattern must be a mutable string
    // and is used as the folder only afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    const std::filesystem::path game = testsupport::gamedir();
    // opp1 is the opponents disk's marker, which the race asks for first.
    for (const char* name : {"game.res", "carcoun.res", "carbull.res", "opp1.res", "opp2.res"})
      std::filesystem::copy_file(game / name, folder / name);
    std::ifstream in(game / "DEFAULT.trk", std::ios::binary);
    track.assign(std::istreambuf_iterator<char>(in), {});
    // A missing or cut-off track stops the test here, before its bytes are copied into a replay.
    ASSERT_EQ(track.size(), race::replayfile::trackbytes);
    pc::machineoptions options;
    // The machine looks in the temporary folder, where writereplay later puts test.rpl beside the
    // copied resources.
    options.gamedir = folder;
    options.mirrortext = false;
    machine = std::make_unique<pc::scopedmachine>(options);
  }
  void TearDown() override {
    // The machine is destroyed before the folder it works in is removed.
    machine.reset();
    std::filesystem::remove_all(folder);
  }
  // A replay of n ticks at a rate, alone on the track or against opponent 2.
  void writereplay(uint16_t n, uint8_t rate, uint8_t opponent = 0) {
    // Starting from zeros leaves each header byte not set below at 0. The log holds one input byte
    // per tick, hence logoffset + n bytes.
    std::vector<uint8_t> image(race::replayfile::logoffset + n, 0);
    std::memcpy(image.data(), "COUN", 4);
    image[5] = 1;
    image[6] = opponent;
    if (opponent)
      std::memcpy(image.data() + 7, "BULL", 4), image[11] = 1, image[12] = 1;
    else
      image[7] = 255;
    image[22] = rate;
    // Low byte first: 1400 ticks, 0x0578, are stored as 0x78 and 0x05.
    image[24] = static_cast<uint8_t>(n), image[25] = static_cast<uint8_t>(n >> 8);
    std::copy(track.begin(), track.end(), image.begin() + race::replayfile::headerbytes);
    // Value 1 is held throughout, 4 is added for the first 12 ticks of every 90 and 8 for the
    // first 6 of every 150. Tick 0 gives 13, tick 90 gives 5 and tick 150 gives 9.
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
  for (auto [rate, opponent] : {std::pair<uint8_t, uint8_t>{20, 0}, {10, 0}, {20, 2}, {10, 2}}) {
    SCOPED_TRACE(testing::Message() << "rate " << int(rate) << ", opponent " << int(opponent));
    auto n = static_cast<uint16_t>(70 * rate);
    writereplay(n, rate, opponent);
    ASSERT_EQ(raceharness::prepare("test"), "");
    // These are copies, because the state they come from changes as the race runs.
    int32_t startx = race::simulation::state().player.x, startz = race::simulation::state().player.z;
    std::vector<uint32_t> first = raceharness::run();
    ASSERT_EQ(first.size(), n);
    const race::carstate& car = race::simulation::state().player;
    EXPECT_TRUE(car.x != startx || car.z != startz) << "the car drove";
    if (opponent) {
      // The plus sign makes a plain value of the packed field, since the macro would otherwise
      // bind a reference to it.
      EXPECT_NE(+race::simulation::state().opponent.roadspeed, 0) << "the opponent drives on";
    }
    // Every run ends at the last tick, so each of these seeks goes backwards: to the start, just
    // after it, two points well inside, and the last tick before the end.
    for (uint16_t t : {uint16_t(0), uint16_t(3), uint16_t(30 * rate), uint16_t(45 * rate), uint16_t(n - 1)}) {
      race::simulation::seekreplay(t);
      // The position is read back from the state instead of being taken from t, so the comparison
      // starts wherever the seek really left the race.
      size_t from = race::simulation::state().stats.tick;
      std::vector<uint32_t> again = raceharness::run();
      ASSERT_EQ(from + again.size(), first.size());
      // Entry i of the first run is the hash after tick i + 1. After a seek to tick 600 the first
      // new hash follows tick 601 and must equal first[600].
      for (size_t i = 0; i < again.size(); ++i)
        ASSERT_EQ(again[i], first[from + i]) << "rate " << int(rate) << ", seek " << t << ", tick " << from + i + 1;
    }
  }
}

TEST_F(Harness, AMalformedReplayIsNeverSimulated) {
  // Only the rate of 15 sets this replay apart from the ones the seek test accepts, so the error
  // can be tied to it.
  writereplay(10, 15);
  EXPECT_EQ(raceharness::prepare("test"), "REPLAY FILE TICK RATE IS NOT 10 OR 20");
}

// The demo replay of the game folder, played through the replay loader: both
// cars go round the ring and the player's car crosses the finish line.
TEST(DemoReplay, IsARaceToTheFinish) {
  pc::scopedmachine machine(testsupport::samplegameoptions());
  ASSERT_EQ(raceharness::prepare("default"), "");
  // Without an opponent in the setup, the opponent's finish checked below would mean nothing.
  EXPECT_NE(frontend::gamesetup::currentsetup().opponent, 0);
  std::vector<uint32_t> hashes = raceharness::run();
  const race::simstate& s = race::simulation::state();
  EXPECT_EQ(+s.player.eventstate, race::collisions::finish);
  EXPECT_EQ(+s.endreason, race::collisions::finish);
  EXPECT_EQ(+s.player.laps, 1);
  EXPECT_GT(+s.stats.playerfinish, 0);
  EXPECT_EQ(+s.opponent.eventstate, race::collisions::finish);
  EXPECT_EQ(+s.endcountdown, +s.endcountdownlimit) << "the race is over at the last tick";
  uint16_t half = static_cast<uint16_t>(hashes.size() / 2);
  // The race has already run to its end, so this goes back to the middle, and the second half must
  // then give the same hashes again.
  race::simulation::seekreplay(half);
  size_t from = race::simulation::state().stats.tick;
  std::vector<uint32_t> again = raceharness::run();
  EXPECT_TRUE(std::equal(again.begin(), again.end(), hashes.begin() + static_cast<std::ptrdiff_t>(from)));
}

}  // namespace
