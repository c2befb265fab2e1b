// The six opponents of the sample game folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>
#include <set>
#include <string>

#include "engine/memory.h"
#include "frontend/gamesetup.h"
#include "platform/machine.h"
#include "race/opponent.h"
#include "tests/race/pathfixture.h"

namespace {

using namespace race::opponent;
using opponenttest::PathFixture;

class OpponentFiles : public PathFixture {};

// A ring has no fork, so each opponent's own costs lead to the same lap. What has to differ from
// one opponent to the next is the name and the speed table.
TEST_F(OpponentFiles, EachHasANameASpeedTableAndARoute) {
  ring(2);
  std::set<std::string> names;
  std::set<std::string> tables;
  for (uint8_t n = 1; n <= 6; ++n) {
    frontend::gamesetup::currentsetup().opponent = n;
    loadopponentroute();
    EXPECT_EQ(std::strlen(opponentname()), 2u) << int{n};
    names.insert(opponentname());
    const uint8_t* speeds = speedtable();
    EXPECT_GE(speeds[0], 100) << int{n};  // the drive force
    EXPECT_LE(speeds[0], 200) << int{n};
    // Built from a pointer range, the string keeps zero bytes, so whole tables are compared and
    // not just the part before a zero.
    tables.insert(std::string(speeds, speeds + speedtablebytes));
    // The six entries of ring(2), the return to entry 0, then the closing markers 0 and 1.
    constexpr int16_t expected[] = {0, 1, 2, 3, 4, 5, 0, 0, 1};
    for (int16_t place = 0; place < 9; ++place) EXPECT_EQ(routeentry(place), expected[place]) << int{n};
  }
  // A set drops duplicates: two opponents with the same name would leave five here.
  EXPECT_EQ(names.size(), 6u);
  EXPECT_EQ(tables.size(), 6u);
}

TEST_F(OpponentFiles, OnlyTheChampionDrivesWithFullForce) {
  ring(2);
  for (uint8_t n = 1; n <= 6; ++n) {
    frontend::gamesetup::currentsetup().opponent = n;
    loadopponentroute();
    // Comparing two truths checks both directions: opponent 6 must have 200, and the other five
    // must not.
    EXPECT_EQ(speedtable()[0] == 200, n == 6) << int{n};
  }
}

}  // namespace

namespace {

// A resource file of items, written as the game reads them.
std::vector<uint8_t> resourcefile(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& items) {
  std::vector<uint8_t> names, offsets, data;
  auto put32 = [](std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  // Keys go in without length or terminator, so they must all have the same width, four characters
  // here. An offset is taken before its item is appended and counts from the start of the data:
  // items of 3, 3 and 1 bytes get 0, 3 and 6.
  for (const auto& [key, bytes] : items) {
    names.insert(names.end(), key.begin(), key.end());
    put32(offsets, static_cast<uint32_t>(data.size()));
    data.insert(data.end(), bytes.begin(), bytes.end());
  }
  std::vector<uint8_t> out;
  // The total counts the six header bytes too: three items with 7 bytes of data give 6 + 12 + 12 +
  // 7 = 37.
  put32(out, static_cast<uint32_t>(6 + names.size() + offsets.size() + data.size()));
  out.push_back(static_cast<uint8_t>(items.size()));
  out.push_back(0);
  out.insert(out.end(), names.begin(), names.end());
  out.insert(out.end(), offsets.begin(), offsets.end());
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

TEST(OpponentFile, AShortSpeedItemReadsNoFurtherThanItself) {
  // A name of this process's own: runs of other build trees use the same test.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("vortag-opponent-short-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::vector<uint8_t> file = resourcefile({{"enam", {'Q', 'x', 0}}, {"sped", {150, 90, 80}}, {"path", {0}}});
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the machine looks for it.
  std::ofstream(folder / "opp1.res", std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  pc::machineoptions options;
  options.gamedir = folder;
  options.mirrortext = false;
  pc::scopedmachine machine(options);
  engine::memory::initmemory();
  // What the file's block will lie over holds something else first.
  pc::farptr old = engine::memory::reservebytes("old", 4096);
  // Any byte taken from beyond the loaded file would then show as 0xAA in the speed table, where
  // zeros are expected.
  pc::fill(old, 0xAA, 4096);
  engine::memory::freememory(old);
  // There is no PathFixture behind this test, so it must provide the route table before the load.
  setroutetable(engine::memory::reservebytes("route", 2 * routewords));
  frontend::gamesetup::currentsetup().opponent = 1;
  loadopponentroute();
  EXPECT_STREQ(opponentname(), "Qx");
  std::vector<uint8_t> table(speedtable(), speedtable() + speedtablebytes);
  std::vector<uint8_t> expected(speedtablebytes, 0);
  expected[0] = 150, expected[1] = 90, expected[2] = 80;
  EXPECT_EQ(table, expected);
  std::filesystem::remove_all(folder);
}

}  // namespace
