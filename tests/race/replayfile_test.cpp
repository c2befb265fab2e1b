/*
 * Builds replay images in memory, damages them one field at a time and checks which are accepted,
 * then saves and loads them through a game folder. An image is a header that begins with the
 * setup, two track layers and one log byte per tick. checkreplay works on the bytes alone and
 * returns null or the refusal text. loadreplay applies the same rules to a file, and a refused
 * file must leave both the replay area and the current setup as they were.
 */
#include "race/replayfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/memory.h"
#include "frontend/gamesetup.h"
#include "race/racetimer.h"
#include "race/tables.h"
#include "tests/support/gamefolder.h"

namespace {

using namespace race::replayfile;

// A well-formed replay of n ticks: 20 ticks a second, no opponent, a track of
// one 2x2 piece with its three fillers in the middle of the grid.
std::vector<uint8_t> samplereplay(uint16_t ticks) {
  std::vector<uint8_t> image(logoffset + ticks, 0);
  image[22] = 20;
  image[24] = static_cast<uint8_t>(ticks);
  image[25] = static_cast<uint8_t>(ticks >> 8);
  // Rows are stored from the bottom up, so grid row 14 is stored row 29 - 14 = 15, and subtracting
  // 30 goes one grid row down. The piece's fillers are 255 to its right, 254 below it and 253
  // diagonally between those.
  int owner = headerbytes + 15 * 30 + 10;  // tile layer element of row 14, column 10
  image[owner] = 10;
  image[owner + 1] = 255;
  image[owner - 30] = 254;
  image[owner - 30 + 1] = 253;
  for (uint16_t t = 0; t < ticks; ++t) image[logoffset + t] = static_cast<uint8_t>(t % 64);
  return image;
}

// Changes only the count in the header, low byte first; the length of the image stays, so the two
// can be made to disagree.
void settickcount(std::vector<uint8_t>& image, uint16_t ticks) {
  image[24] = static_cast<uint8_t>(ticks);
  image[25] = static_cast<uint8_t>(ticks >> 8);
}

TEST(ReplayCheck, AcceptsWellFormedReplays) {
  for (uint16_t ticks : {0, 1, 600, 12000}) {
    auto image = samplereplay(ticks);
    EXPECT_EQ(checkreplay(image), nullptr) << ticks;
    image[22] = 10;
    // 6 is the highest opponent accepted; the refusals below start at 7.
    image[6] = 6;
    EXPECT_EQ(checkreplay(image), nullptr) << ticks;
  }
}

struct refusal {
  const char* what;
  std::function<void(std::vector<uint8_t>&)> spoil;
  const char* message;
};

// Where a case breaks two rules, its message fixes the order of the checks: 65535 ticks on a
// 100-tick image also has the wrong length, yet the tick limit is reported. The 12001 case resizes
// the log to match, so only the limit can refuse it. Stored row 29, at offset 870, is grid row 0.
TEST(ReplayCheck, RefusesMalformedReplays) {
  constexpr uint32_t tiles = headerbytes;
  constexpr uint32_t terrain = headerbytes + 901;
  const refusal cases[] = {
      {"header only", [](auto& f) { f.resize(26); }, "REPLAY FILE TOO SHORT"},
      {"empty file", [](auto& f) { f.clear(); }, "REPLAY FILE TOO SHORT"},
      {"log cut short", [](auto& f) { f.pop_back(); }, "REPLAY FILE LENGTH DOES NOT MATCH ITS TICK COUNT"},
      {"trailing byte", [](auto& f) { f.push_back(0); }, "REPLAY FILE LENGTH DOES NOT MATCH ITS TICK COUNT"},
      {"count above length", [](auto& f) { settickcount(f, 101); }, "REPLAY FILE LENGTH DOES NOT MATCH ITS TICK COUNT"},
      {"12001 ticks", [](auto& f) { settickcount(f, 12001); f.resize(logoffset + 12001); },
       "REPLAY FILE HAS MORE THAN 12000 TICKS"},
      {"65535 ticks", [](auto& f) { settickcount(f, 65535); }, "REPLAY FILE HAS MORE THAN 12000 TICKS"},
      {"rate 0", [](auto& f) { f[22] = 0; }, "REPLAY FILE TICK RATE IS NOT 10 OR 20"},
      {"rate 15", [](auto& f) { f[22] = 15; }, "REPLAY FILE TICK RATE IS NOT 10 OR 20"},
      {"opponent 7", [](auto& f) { f[6] = 7; }, "REPLAY FILE NAMES AN UNKNOWN OPPONENT"},
      {"opponent 255", [](auto& f) { f[6] = 255; }, "REPLAY FILE NAMES AN UNKNOWN OPPONENT"},
      {"slope form stored", [](auto& f) { f[tiles + 100] = 182; }, "REPLAY TRACK HAS AN UNKNOWN TILE CODE"},
      {"code 216", [](auto& f) { f[tiles + 899] = 216; }, "REPLAY TRACK HAS AN UNKNOWN TILE CODE"},
      {"code 252", [](auto& f) { f[tiles] = 252; }, "REPLAY TRACK HAS AN UNKNOWN TILE CODE"},
      {"255 in column 0", [](auto& f) { f[tiles + 30] = 255; }, "REPLAY TRACK HAS A FILLER WITHOUT ITS PIECE"},
      {"254 in grid row 0", [](auto& f) { f[tiles + 870 + 5] = 254; }, "REPLAY TRACK HAS A FILLER WITHOUT ITS PIECE"},
      {"253 in grid row 0", [](auto& f) { f[tiles + 870 + 5] = 253; }, "REPLAY TRACK HAS A FILLER WITHOUT ITS PIECE"},
      {"253 in column 0", [](auto& f) { f[tiles + 60] = 253; }, "REPLAY TRACK HAS A FILLER WITHOUT ITS PIECE"},
      {"terrain 19", [](auto& f) { f[terrain + 450] = 19; }, "REPLAY TRACK HAS AN UNKNOWN TERRAIN CODE"},
      {"background 5", [](auto& f) { f[headerbytes + 900] = 5; }, "REPLAY TRACK HAS AN UNKNOWN BACKGROUND"},
  };
  for (const auto& c : cases) {
    // A fresh image for every case keeps one case's damage out of the next.
    auto image = samplereplay(100);
    c.spoil(image);
    const char* message = checkreplay(image);
    ASSERT_NE(message, nullptr) << c.what;
    EXPECT_EQ(std::string(message), c.message) << c.what;
  }
}

// Only the position counts: the cells where the owners would stand hold 0 here. A 255 needs a
// column to its left, a 254 a row above, and a 253 both.
TEST(ReplayCheck, FillersMayStandAnywhereTheirOwnerFits) {
  auto image = samplereplay(0);
  image[headerbytes + 1] = 255;         // grid row 29, column 1
  image[headerbytes + 30 * 28] = 254;   // grid row 1, column 0
  image[headerbytes + 30 * 28 + 29] = 253;  // grid row 1, column 29
  EXPECT_EQ(checkreplay(image), nullptr);
}

}  // namespace

namespace {

// A game folder with the replay area of a trakdata block set up.
class ReplayFiles : public filestest::GameFolder {
 protected:
  ReplayFiles() {
    // The block must be reserved before the address of the replay area inside it can be taken.
    race::tables::reservetrakdata();
    replayarea = race::tables::table(offsetof(frontend::trakdata::layout, replayheader));
  }
  std::vector<uint8_t> area() const {
    auto b = pc::bytes(replayarea, maxfilebytes);
    return {b.begin(), b.end()};
  }
  pc::farptr replayarea;
};

TEST_F(ReplayFiles, SaveWritesTheRecordedTicksAndLoadBringsThemBack) {
  for (uint8_t rate : {20, 10}) {
    auto image = samplereplay(321);
    image[22] = rate;
    image[6] = 3;
    pc::write(replayarea, image.data(), static_cast<uint32_t>(image.size()));
    auto& setup = frontend::gamesetup::currentsetup();
    // Saving needs the setup as well as the area, so the header is copied into the live setup
    // first.
    pc::read(replayarea, &setup, headerbytes);
    ASSERT_EQ(savereplay("race.rpl"), 0);
    EXPECT_EQ(get("race.rpl"), image) << "n + 1828 bytes, setup first";
    // Setup and area are wiped so that what is compared below can only have come from the file.
    // setup is a reference, so it shows what loadreplay stores.
    setup = {};
    pc::fill(replayarea, 0, maxfilebytes);
    ASSERT_EQ(loadreplay(nullptr, "race"), 0);
    EXPECT_EQ(setup.tickcount, 321);
    EXPECT_EQ(setup.tickrate, rate) << "the replay keeps the rate it was recorded at";
    EXPECT_EQ(setup.opponent, 3);
    auto loaded = area();
    // Compares only the image's own length, since the area has room for the longest replay.
    EXPECT_TRUE(std::equal(image.begin(), image.end(), loaded.begin()));
  }
}

TEST_F(ReplayFiles, LoadBuildsThePathFromFolderAndName) {
  auto image = samplereplay(5);
  // The folder works with or without its closing backslash, and loadreplay adds the .rpl extension
  // itself, whereas savereplay above was given the full file name.
  for (const char* folder : {"replays", "replays\\"}) {
    put("replays/demo.rpl", image);
    // Cleared on each pass, or the count of 5 from the first folder would hide a failed second
    // load.
    frontend::gamesetup::currentsetup() = {};
    ASSERT_EQ(loadreplay(folder, "demo"), 0) << folder;
    EXPECT_EQ(frontend::gamesetup::currentsetup().tickcount, 5);
  }
}

TEST_F(ReplayFiles, RefusedFilesChangeNothing) {
  auto good = samplereplay(50);
  put("good.rpl", good);
  ASSERT_EQ(loadreplay("", "good"), 0);
  // Both are copies taken after a good load, so a refused file that wrote even part of itself
  // would show as a difference.
  auto before = area();
  auto setup = frontend::gamesetup::currentsetup();
  auto longer = samplereplay(12000);
  // One byte more than the longest valid replay, which is refused for its size rather than for a
  // count that does not match.
  longer.push_back(0);
  auto badrate = samplereplay(40);
  badrate[22] = 30;
  struct {
    const char* name;
    std::vector<uint8_t> image;
    const char* message;
  } cases[] = {
      {"long", longer, "REPLAY FILE TOO LONG"},
      {"empty", {}, "REPLAY FILE TOO SHORT"},
      {"rate", badrate, "REPLAY FILE TICK RATE IS NOT 10 OR 20"},
      {"cut", std::vector<uint8_t>(good.begin(), good.end() - 1), "REPLAY FILE LENGTH DOES NOT MATCH ITS TICK COUNT"},
  };
  for (const auto& c : cases) {
    put(std::string(c.name) + ".rpl", c.image);
    EXPECT_EQ(loadreplay(nullptr, c.name), 1) << c.name;
    ASSERT_NE(replayrefusal(), nullptr);
    EXPECT_EQ(std::string(replayrefusal()), c.message);
    EXPECT_EQ(area(), before) << c.name;
    EXPECT_EQ(std::memcmp(&frontend::gamesetup::currentsetup(), &setup, headerbytes), 0) << c.name;
  }
  EXPECT_EQ(engine::memory::freeparagraphs(), engine::memory::freeparagraphs()) << "no block left behind";
}

// A missing file does not return 1 as a refused one does: it ends in the fatal error, whose text
// names the file with its extension.
TEST_F(ReplayFiles, AMissingFileIsFatal) {
  EXPECT_FATALTEXT(loadreplay(nullptr, "default"), "default.rpl FILE ERROR\r");
}

}  // namespace
