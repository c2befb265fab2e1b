// The sample game's tracks: each passes the path analysis, none stores a
// run-time code, and together they use every family of pieces and terrain.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include "tests/race/trackfixture.h"
#include "tests/support/samplegame.h"

namespace {

using tracktest::TrackFixture;

std::vector<std::filesystem::path> sampletracks() {
  std::vector<std::filesystem::path> tracks;
  for (const auto& entry : std::filesystem::directory_iterator(testsupport::gamedir()))
    if (entry.path().extension() == ".trk") tracks.push_back(entry.path());
  return tracks;
}

// Binary mode keeps every byte as stored. A file that can't be opened gives an empty vector, which
// the size check of the first test rejects.
std::vector<uint8_t> readtrack(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class SampleTracks : public TrackFixture {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_SAMPLEGAME();
    TrackFixture::SetUp();
  }
};

TEST_F(SampleTracks, EachPassesThePathAnalysis) {
  auto tracks = sampletracks();
  // Without this an empty folder would pass, as the loop would have nothing to check.
  ASSERT_GE(tracks.size(), 5u);
  for (const auto& path : tracks) {
    SCOPED_TRACE(path.filename().string());
    std::vector<uint8_t> block = readtrack(path);
    // Must stop the test on failure: the loop and the copy below rely on the full size, two maps
    // of 900 cells with one more byte after each.
    ASSERT_EQ(block.size(), 1802u);
    for (int i = 0; i < 900; ++i) EXPECT_FALSE(block[i] >= 182 && block[i] <= 252) << "cell " << i;
    // The whole block is overwritten, so nothing of the track before it reaches the analysis.
    pc::write(track, block.data(), 1802);
    EXPECT_EQ(race::trackpath::buildtrackpath(), 0)
        << "stopped at " << int(race::trackpath::summary().cursorcolumn) << ", "
        << int(race::trackpath::summary().cursorrow);
    EXPECT_GT(race::trackpath::summary().checkpointcount, 0);
  }
}

// The codes of all tracks are pooled, so a family needs to appear on just one of them.
TEST_F(SampleTracks, TogetherUseEveryFamily) {
  std::set<int> tiles, terrains;
  for (const auto& path : sampletracks()) {
    std::vector<uint8_t> block = readtrack(path);
    // Tiles are bytes 0 to 899; byte 900 is skipped and the terrain starts at 901. The comma keeps
    // both inserts in the loop.
    for (int i = 0; i < 900; ++i) tiles.insert(block[i]), terrains.insert(block[901 + i]);
  }
  struct family {
    const char* name;
    std::vector<int> codes;
  };
  // Both ends are included: range(6, 13) gives eight codes.
  auto range = [](int a, int b) {
    std::vector<int> v;
    for (int i = a; i <= b; ++i) v.push_back(i);
    return v;
  };
  const family families[] = {
      {"paved road", {4, 5}},           {"dirt road", {14, 15}},        {"icy road", {24, 25}},
      {"curve", range(6, 13)},          {"dirt curve", range(16, 23)},  {"icy curve", range(26, 33)},
      {"bank", range(40, 55)},          {"ramp", range(36, 39)},        {"bridge", range(56, 59)},
      {"loop", {64, 65}},               {"tunnel", {66, 67}},           {"pipe", range(68, 73)},
      {"chicane", range(60, 63)},       {"fork", range(75, 94)},        {"scenery", range(151, 178)},
      {"elevated road", {34, 35}},
  };
  for (const family& f : families) {
    bool used = false;
    // One code is enough for its family; the other variants may be missing from every track.
    for (int code : f.codes) used |= tiles.count(code) > 0;
    EXPECT_TRUE(used) << f.name;
  }
  EXPECT_TRUE(terrains.count(1)) << "water";
  EXPECT_TRUE(terrains.count(6)) << "plateau";
  bool slope = false;
  for (int t = 7; t <= 18; ++t) slope |= terrains.count(t) > 0;
  EXPECT_TRUE(slope) << "slopes";
}

}  // namespace
