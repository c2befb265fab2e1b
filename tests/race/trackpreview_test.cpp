// The track menu's picture of a track: every sample track drawn on its
// scenery, an empty track that shows nothing but its ground, cells painted
// from the far row to the near one, and pieces raised on the plateau.
#include "race/trackpreview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "tests/support/machinestage.h"
#include "tests/support/mcgafixture.h"
#include "tests/support/racedrawing.h"
#include "tests/support/samplegame.h"
#include "tests/support/tracklayout.h"

namespace {

using testsupport::image;

constexpr uint8_t straight = 4, lake = 1, plateau = 6;

class Preview : public testsupport::MachineStage {
 protected:
  Preview() : MachineStage("race") {}
  void SetUp() override {
    bootmachine("", testsupport::gamedir());
    race::replayrace::reserveblocks();
    track = race::tables::table(offsetof(frontend::trakdata::layout, tiles));
    racedrawing::preparescreen();
    ASSERT_EQ(race::raceshapes::loadtrackshapes(), 0);
  }
  void TearDown() override {
    race::raceshapes::freetrackshapes();
    race::horizon::freescenery();
    finish();
  }

  void clear() { pc::fill(track, 0, sizeof(frontend::gamesetup::trackblock)); }
  uint8_t background() const {
    return pc::peek8(track + static_cast<int32_t>(offsetof(frontend::gamesetup::trackblock, background)));
  }
  // The preview as the track menu prepares it; looked at as PNG when
  // VORTAG_GOLDEN_DIR is set.
  image draw(const std::string& name) {
    race::horizon::loadscenery(background(), background());
    engine::fixmath::setfieldofview(40, 40, 320, 200);
    driver::current->drawhidden();
    driver::current->setclip(0, 320, 0, 200);
    driver::current->clearwindow(race::horizon::groundcolour());
    race::trackpreview::drawtrackpreview();
    const image picture = mcgatest::capture();
    if (!testsupport::goldendir().empty()) {
      driver::current->flippage();
      testsupport::keepscreen("preview-" + name + ".png");
    }
    return picture;
  }
  // Pixels of the lower half, where only the track stands on the ground.
  static int drawnonground(const image& p) {
    int n = 0;
    for (int y = 100; y < 200; ++y)
      for (int x = 0; x < 320; ++x) n += p.at(x, y) != race::horizon::groundcolour();
    return n;
  }
  static std::vector<bool> differing(const image& a, const image& b) {
    std::vector<bool> d(a.pixels.size());
    for (size_t i = 0; i < d.size(); ++i) d[i] = a.pixels[i] != b.pixels[i];
    return d;
  }

  pc::farptr track;
};

TEST_F(Preview, EverySampleTrackStandsOnItsScenery) {
  int tracks = 0;
  for (const auto& entry : std::filesystem::directory_iterator(testsupport::gamedir())) {
    if (entry.path().extension() != ".trk") continue;
    const std::string name = entry.path().stem().string();
    ASSERT_TRUE(frontend::gamesetup::readtrack(entry.path().filename().string().c_str(), track, false)) << name;
    const image p = draw(name);
    ++tracks;
    EXPECT_GT(drawnonground(p), 200) << name << ": its pieces";
    EXPECT_EQ(p.at(0, 0), race::horizon::skycolour()) << name << ": the sky above the panorama";
    int panorama = 0;
    for (int x = 0; x < 320; ++x) panorama += p.at(x, 30) != race::horizon::skycolour();
    EXPECT_GT(panorama, 0) << name << ": the scenery on the horizon";
  }
  EXPECT_GE(tracks, 6);
}

TEST_F(Preview, AnEmptyTrackShowsOnlyItsGround) {
  clear();
  EXPECT_EQ(drawnonground(draw("empty")), 0);
  testsupport::layterrain(track, 15, 25, lake);
  EXPECT_GT(drawnonground(draw("lake")), 0) << "terrain other than grass is drawn";
}

// The raised ground of a plateau in front of a road covers the road's end,
// because the nearer row is painted after the farther one.
TEST_F(Preview, NearerRowsPaintOverFartherOnes) {
  clear();
  const image empty = draw("nothing");
  testsupport::layterrain(track, 15, 20, plateau);
  const image nearer = draw("plateau");
  clear();
  testsupport::laypiece(track, 15, 19, straight);
  const image farther = draw("road");
  testsupport::layterrain(track, 15, 20, plateau);
  const image both = draw("both");
  const std::vector<bool> n = differing(nearer, empty), f = differing(farther, empty);
  int covered = 0, kept = 0;
  for (size_t i = 0; i < n.size(); ++i) {
    covered += f[i] && both.pixels[i] != farther.pixels[i];
    kept += n[i] && both.pixels[i] == nearer.pixels[i];
  }
  EXPECT_GT(covered, 0) << "the plateau hides the road's end";
  EXPECT_EQ(kept, std::count(n.begin(), n.end(), true)) << "nothing of the road shows over the plateau";
}

// A piece on the plateau stands on a block of the plateau's height, so its
// cell shows the cliff of the plateau alone, but where the road's end lies
// over it.
TEST_F(Preview, APieceOnThePlateauStandsOnItsBlock) {
  clear();
  const image empty = draw("nothing");
  testsupport::layterrain(track, 15, 20, plateau);
  const image alone = draw("plateau");
  testsupport::laypiece(track, 15, 20, straight);
  const image raised = draw("raised road");
  const std::vector<bool> cliff = differing(alone, empty);
  int same = 0;
  for (size_t i = 0; i < cliff.size(); ++i) same += cliff[i] && raised.pixels[i] == alone.pixels[i];
  const long all = std::count(cliff.begin(), cliff.end(), true);
  ASSERT_GT(all, 0);
  EXPECT_GT(2 * same, all);
}

}  // namespace
