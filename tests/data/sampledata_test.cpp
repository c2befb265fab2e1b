// The generated sample game folder: the main resource holds every text the
// resource table lists, and the default track is one closed ring of road.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/files.h"
#include "engine/memory.h"
#include "engine/resources.h"
#include "engine/texts.h"
#include "frontend/gamesetup.h"
#include "platform/machine.h"
#include "tests/support/samplegame.h"

namespace {

namespace gs = frontend::gamesetup;

class SampleData : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_SAMPLEGAME();
    machine = std::make_unique<pc::scopedmachine>(testsupport::samplegameoptions());
    engine::memory::initmemory();
  }
  std::unique_ptr<pc::scopedmachine> machine;
};

// The keys of one resource in the table of data/RESOURCES.md.
std::vector<std::string> listedkeys(const std::string& resource) {
  std::ifstream in(VORTAG_SOURCE_DIR "/data/RESOURCES.md");
  std::vector<std::string> keys;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream cells(line);
    std::string bar, name, key;
    cells >> bar >> name >> bar >> key;
    if (name == resource && key.size() <= 4) keys.push_back(key);
  }
  return keys;
}

TEST_F(SampleData, TheMainResourceHoldsEveryListedText) {
  const auto keys = listedkeys("main");
  ASSERT_GE(keys.size(), 10u);
  ASSERT_FALSE(engine::files::loadpackedfilequiet("main.pre").isnull());
  const pc::farptr main = engine::texts::openresource("main");
  for (const auto& key : keys) {
    const pc::farptr item = key.size() == 3 ? engine::resources::locateentry(main, ("e" + key).c_str())
                                            : engine::resources::locateentry(main, key.c_str());
    ASSERT_FALSE(item.isnull()) << key;
    EXPECT_FALSE(pc::peekstring(item).empty()) << key;
  }
  EXPECT_NE(pc::peekstring(engine::texts::locatetext(main, "dos")).find("[ No [ Yes"), std::string::npos);
}

// Sides of each road code: 1 top, 2 bottom, 3 right, 4 left.
const std::map<int, std::pair<int, int>> roadsides = {
    {1, {2, 1}}, {4, {2, 1}}, {5, {3, 4}}, {6, {3, 2}}, {7, {2, 4}}, {8, {1, 3}}, {9, {4, 1}}};

TEST_F(SampleData, TheDefaultTrackIsOneClosedRing) {
  const pc::farptr track = engine::memory::reservebytes("trakdata", sizeof(gs::trackblock));
  ASSERT_TRUE(gs::readtrack(gs::trackfilename("", "DEFAULT").c_str(), track, false));
  gs::trackblock t;
  pc::read(track, &t, sizeof t);
  int roads = 0, startrow = -1, startcolumn = -1;
  for (int r = 0; r < gs::gridsize; ++r)
    for (int c = 0; c < gs::gridsize; ++c) {
      const int code = t.tiles[gs::tileindex(r, c)];
      if (roadsides.count(code)) ++roads;
      if (code == 1) startrow = r, startcolumn = c;
      EXPECT_EQ(t.terrain[gs::terrainindex(r, c)], 0);
    }
  ASSERT_GE(startrow, 0);
  // Walk from the start, leaving each cell by the side it was not entered by.
  int r = startrow, c = startcolumn, from = 2, steps = 0;
  do {
    const auto sides = roadsides.at(t.tiles[gs::tileindex(r, c)]);
    ASSERT_TRUE(sides.first == from || sides.second == from) << r << "," << c;
    const int out = sides.first == from ? sides.second : sides.first;
    r += out == 1 ? -1 : out == 2 ? 1 : 0;
    c += out == 3 ? 1 : out == 4 ? -1 : 0;
    ASSERT_TRUE(r >= 0 && r < gs::gridsize && c >= 0 && c < gs::gridsize);
    ASSERT_TRUE(roadsides.count(t.tiles[gs::tileindex(r, c)])) << "the road ends at " << r << "," << c;
    from = out == 1 ? 2 : out == 2 ? 1 : out == 3 ? 4 : 3;
    ++steps;
  } while (r != startrow || c != startcolumn);
  EXPECT_EQ(steps, roads);
}

// The builds of fewer colours find every colour map a screen asks for by its
// digit; a missing one ends the program.
TEST_F(SampleData, EveryPictureFileHoldsTheColourMapsItsScreensChoose) {
  const std::map<std::string, std::string> digits = {{"zrosel.XVS", "01234567"}};
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(testsupport::gamedir())) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".XVS") continue;
    ++files;
    engine::memory::initmemory();
    const pc::farptr file = engine::files::loadpackedfilequiet(name.c_str());
    ASSERT_FALSE(file.isnull()) << name;
    const auto wanted = digits.find(name);
    for (const char digit : wanted == digits.end() ? std::string("0") : wanted->second)
      for (const std::string build : {"!eg", "!cg"})
        EXPECT_FALSE(engine::resources::locateentry(file, (build + digit).c_str()).isnull()) << name << " " << build << digit;
  }
  EXPECT_GE(files, 20);
}

}  // namespace
