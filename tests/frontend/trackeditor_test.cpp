// The built-in editor driven by scripted keys: pieces placed with their
// fillers, faults repaired and reported, the check walking to where the
// track breaks, tracks saved (asking before replacing one), new tracks from
// the templates, and leaving with and without saving.
#include "frontend/trackeditor.h"

#include <gtest/gtest.h>

#include <string>

#include "frontend/highscores.h"
#include "race/trackpath.h"
#include "tests/frontend/screenstage.h"

namespace screentest {
namespace {

using frontend::gamesetup::terrainindex;
using frontend::gamesetup::tileindex;

// From the map into the palette, its first cell; and on the palette from
// its first cell to the buttons below it.
const std::string topalette = "key Space\nwait 5\nkey Home\nwait 5\n";
const std::string tomap = "key Space\nwait 5\n";
const std::string savebutton = keys("Down", 9);
const std::string exitbutton = keys("Down", 9) + "key Right\nwait 5\n";
const std::string newbutton = keys("Down", 6) + "key Right\nwait 5\n";
// The map cursor to row r, column c.
std::string mapcell(int r, int c) { return "key Home\nwait 5\nkey Home\nwait 5\n" + keys("Down", r) + keys("Right", c); }
// Leaving from the palette's first cell; with changes, Esc to the question
// leaves without saving them.
const std::string leave = exitbutton + "key Enter\nwait 20\nkey Esc\nwait 20\n";
const std::string enter = "key Enter\nwait 20\n";

class TrackEditor : public ScreenStage {
 protected:
  void edit(const std::string& script, uint16_t verdict = 0) {
    boot("wait 30\n" + script);
    frontend::trackeditor::trackeditor(verdict);
  }
  static uint8_t tile(int r, int c) { return track().tiles[tileindex(r, c)]; }
};

TEST_F(TrackEditor, PiecesArePlacedWithTheirFillersAndLeavingUnsavedKeepsTheFile) {
  const auto before = file("DEFAULT.trk");
  // The first code of the first page (a wide corner) at the top-left cell;
  // then the road N-S (two cells right and one down on the page) two cells
  // to its right.
  edit(mapcell(0, 0) + enter + topalette + "key Down\nwait 5\nkey Right\nwait 5\nkey Right\nwait 5\n" + enter +
       keys("Right", 3) + enter + "shot editor-placed\n" + topalette + leave);
  EXPECT_EQ(tile(0, 0), 10);
  EXPECT_EQ(tile(0, 1), 255);
  EXPECT_EQ(tile(1, 0), 254);
  EXPECT_EQ(tile(1, 1), 253);
  EXPECT_EQ(tile(0, 3), 4);
  EXPECT_EQ(file("DEFAULT.trk"), before) << "Esc at the question leaves without saving";
  EXPECT_EQ(shotsum("editor-placed"), 2335475264u);
}

TEST_F(TrackEditor, APieceThatCannotStandThereIsClearedWithItsReason) {
  // A new track on the lake template, the road N-S placed in the lake.
  edit(topalette + newbutton + enter + "key Down\nwait 5\n" + enter + "key Home\nwait 5\nkey Down\nwait 5\n" +
       keys("Right", 2) + enter + mapcell(14, 14) + enter + "shot editor-onwater\n" + enter + topalette + leave);
  EXPECT_EQ(track().terrain[terrainindex(14, 14)], 1) << "the lake template";
  EXPECT_EQ(tile(14, 14), 0) << "the road on water is cleared";
  EXPECT_EQ(shotsum("editor-onwater"), 3621282205u);
}

TEST_F(TrackEditor, TheCheckOnATrackWithoutAStartSaysSoAndLeavesTheCursor) {
  boot("");
  const auto& start = race::trackpath::summary();
  const int row = start.startrow, column = start.startcolumn;
  // A new meadow; the check; then the selected wide corner placed where the
  // cursor stands: still the start cell of the track before.
  edit(topalette + newbutton + enter + enter + tomap + "key c\nwait 20\nshot editor-nostart\n" + enter + enter +
       topalette + leave);
  EXPECT_EQ(tile(row, column), 10);
  EXPECT_EQ(shotsum("editor-nostart"), 1106182371u);
}

TEST_F(TrackEditor, TheCheckWalksThePathToWhereItBreaks) {
  boot("");
  const race::trackpath::pathtables& p = race::trackpath::tables();
  const int r10 = pc::peek8(p.entryrow + 10), c10 = pc::peek8(p.entrycolumn + 10);
  const int r9 = pc::peek8(p.entryrow + 9), c9 = pc::peek8(p.entrycolumn + 9);
  // The empty tile (page 2, last cell) over the ring's tenth entry, the
  // check, and the empty tile placed again where the walk stopped.
  edit(topalette + "key F2\nwait 5\n" + keys("Down", 3) + keys("Right", 5) + enter + mapcell(r10, c10) + enter +
       "key c\nwait 20\n" + enter + "wait 300\nshot editor-walked\n" + enter + topalette + leave);
  EXPECT_EQ(tile(r10, c10), 0);
  EXPECT_EQ(tile(r9, c9), 0) << "the walk ends on the last entry before the break";
  EXPECT_EQ(shotsum("editor-walked"), 2767151425u);
}

TEST_F(TrackEditor, ASavedTrackHasAnEmptyTableOfBestTimesAndReplacingAsksFirst) {
  // Saved as "ring2": the file holds the track block, a new table beside it.
  edit(topalette + savebutton + enter + typed("ring2") + enter + "shot editor-saved\n" + "key Right\nwait 5\n" + enter);
  const auto t = track();
  const auto saved = file("ring2.trk");
  ASSERT_EQ(saved.size(), sizeof t);
  EXPECT_EQ(std::memcmp(saved.data(), &t, sizeof t), 0);
  const auto table = file("ring2.hig");
  ASSERT_EQ(table.size(), frontend::highscores::tablebytes);
  EXPECT_EQ(table[0], '.');
  EXPECT_STREQ(frontend::gamesetup::currentsetup().trackname, "ring2");
  EXPECT_EQ(shotsum("editor-saved"), 3409110464u);

  // Over an existing track the question comes first: Esc gives up and the
  // old file stays; "Replace it" writes it.
  const auto city = file("CITY.trk");
  edit(topalette + savebutton + enter + typed("city") + enter + "shot editor-replace\nkey Esc\nwait 20\n" +
       "key Right\nwait 5\n" + enter);
  EXPECT_EQ(file("CITY.trk"), city);
  EXPECT_FALSE(exists("city.hig"));
  EXPECT_EQ(shotsum("editor-replace"), 1108799652u);
  edit(topalette + savebutton + enter + typed("city") + enter + "key r\nwait 20\n" + "key Right\nwait 5\n" + enter);
  EXPECT_EQ(file("CITY.trk"), file("DEFAULT.trk"));
  EXPECT_TRUE(exists("city.hig"));
}

// A track built from nothing: a new meadow, a small ring of six pieces put
// down with the mouse (a palette cell, then a map cell of the view), the
// track saved, and the check; the saved file is one the race accepts.
TEST_F(TrackEditor, ARingBuiltWithTheMouseIsSavedReadyToRace) {
  auto click = [](int x, int y) {
    return "mouse " + std::to_string(2 * x) + " " + std::to_string(y) + "\nwait 5\nclick left\nwait 20\n";
  };
  // Page 1: the tight turns, the start line N-S and the road N-S.
  const struct {
    int paletterow, palettecolumn, viewrow, viewcolumn;
  } ring[] = {{3, 4, 2, 2}, {3, 5, 2, 3}, {0, 4, 3, 2}, {2, 4, 3, 3}, {4, 0, 4, 2}, {4, 1, 4, 3}};
  std::string script = topalette + newbutton + enter + enter;
  for (const auto& p : ring)
    script += click(228 + 16 * p.palettecolumn, 44 + 16 * p.paletterow) + click(16 + 16 * p.viewcolumn, 12 + 16 * p.viewrow);
  edit(script + topalette + savebutton + enter + typed("ring") + enter + tomap + "key c\nwait 20\nshot editor-ring\n" +
       enter + topalette + exitbutton + enter);
  const auto saved = file("ring.trk");
  ASSERT_EQ(saved.size(), sizeof(frontend::gamesetup::trackblock));
  pc::write(trackblock(), saved.data(), static_cast<uint32_t>(saved.size()));
  EXPECT_EQ(race::trackpath::buildtrackpath(), race::trackpath::drivable);
  EXPECT_EQ(shotsum("editor-ring"), 1699189024u);
}

TEST_F(TrackEditor, ATypedNameCannotLeaveTheTracksFolder) {
  edit(topalette + savebutton + enter + typed("..\\x") + enter + typed("inside") + enter + "key Right\nwait 5\n" +
       enter);
  EXPECT_TRUE(exists("inside.trk"));
  EXPECT_FALSE(fs::exists(work / "x.trk"));
}

TEST_F(TrackEditor, EscAtTheQuestionOfUnsavedChangesLeavesAndSaveFirstStays) {
  const auto before = file("DEFAULT.trk");
  // A change, then exit: "Save first" saves under a typed name and stays
  // open; exit again leaves without asking.
  edit(mapcell(0, 0) + enter + topalette + exitbutton + enter + "key Enter\nwait 20\n" + typed("kept") + enter +
       "shot editor-savefirst\n" + enter);
  EXPECT_TRUE(exists("kept.trk"));
  EXPECT_EQ(file("DEFAULT.trk"), before);
  EXPECT_EQ(shotsum("editor-savefirst"), 2224918582u);
}

}  // namespace
}  // namespace screentest
